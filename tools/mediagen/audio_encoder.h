// Encodes stereo float samples to MP3 (libmp3lame), IMA ADPCM or 16-bit PCM,
// bit-exactly.
#pragma once

#include <string>
#include <vector>

#include "mediagen/encoded_packet.h"
#include "mediagen/ffmpeg.h"

namespace mediagen {

enum class AudioCodec { Mp3, Adpcm, Pcm };

bool parseAudioCodec(const std::string& name, AudioCodec& codec);

class AudioEncoder {
public:
    ~AudioEncoder();
    bool open(AudioCodec codec, int sampleRate);
    // Encodes interleaved stereo samples (left, right, ...) in [-1, 1] and
    // drains the encoder at the end.
    bool encodeAll(const std::vector<float>& stereo, std::vector<EncodedPacket>& out);
    AVCodecContext* context() { return context_; }

private:
    bool send(AVFrame* frame, std::vector<EncodedPacket>& out);

    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
};

}  // namespace mediagen

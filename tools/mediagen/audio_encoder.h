// Encodes float samples, bit-exactly, to one of the sound codings a sound
// track may carry: MP3 (libmp3lame), MPEG layer 2, IMA and MS ADPCM, GSM 6.10
// (libgsm_ms, 8000 Hz mono), A-law, mu-law, IEEE float and 8- or 16-bit PCM.
#pragma once

#include <string>
#include <vector>

#include "mediagen/encoded_packet.h"
#include "mediagen/ffmpeg.h"

namespace mediagen {

enum class AudioCodec { Mp3, Mp2, Adpcm, MsAdpcm, Gsm, Alaw, Mulaw, Float, Pcm, Pcm8 };

bool parseAudioCodec(const std::string& name, AudioCodec& codec);

class AudioEncoder {
public:
    ~AudioEncoder();
    bool open(AudioCodec codec, int sampleRate, int channels = 2);
    // Encodes interleaved stereo samples (left, right, ...) in [-1, 1] and
    // drains the encoder at the end; a mono encoder gets their average.
    bool encodeAll(const std::vector<float>& stereo, std::vector<EncodedPacket>& out);
    // The same piece by piece, for sound that does not fit in memory:
    // `frames` stereo frames more, then finish() once. Gives the same
    // packets as encodeAll of all the pieces together.
    bool encode(const float* stereo, size_t frames, std::vector<EncodedPacket>& out);
    bool finish(std::vector<EncodedPacket>& out);
    AVCodecContext* context() { return context_; }
    // Stereo frames handed in so far.
    int64_t framesIn() const { return framesIn_; }

private:
    bool send(AVFrame* frame, std::vector<EncodedPacket>& out);
    bool sendPending(std::vector<EncodedPacket>& out);

    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int frameSize_ = 0;
    bool fixedSize_ = true;
    std::vector<float> pending_;  // stereo samples short of a whole frame
    int64_t framesIn_ = 0;
    int64_t nextPts_ = 0;
};

}  // namespace mediagen

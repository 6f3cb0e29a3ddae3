// The sound track of the saver's media: MP3, 44100 Hz stereo, in an AVI of
// its own. Made from a stream of the user's files (decoded, resampled and
// encoded piece by piece), or silent, of a given length, when there is no
// sound at all: the saver needs a sound track to start.
#pragma once

#include <string>
#include <vector>

#include "mediagen/audio_encoder.h"
#include "mediagen/avi_writer.h"
#include "stream_decoder.h"

struct SwrContext;

namespace setup {

constexpr int soundRate = 44100;

class SoundConversion {
public:
    ~SoundConversion();
    // Opens the encoder and the output file.
    bool open(const std::string& outPath, std::string& error);
    // The sound comes from this stream.
    bool decodeFrom(const AVStream* stream, std::string& error);
    // One packet of the stream; null drains the decoder.
    bool add(const AVPacket* packet, std::string& error);
    bool addSilence(double seconds, std::string& error);
    bool finish(std::string& error);

    double secondsDone() const { return static_cast<double>(encoder_.framesIn()) / soundRate; }

private:
    bool take(const AVFrame* frame, std::string& error);
    bool encode(const float* stereo, size_t frames, std::string& error);
    bool writePackets(std::string& error);

    StreamDecoder decoder_;
    SwrContext* resampler_ = nullptr;
    mediagen::AudioEncoder encoder_;
    mediagen::AviWriter writer_;
    int stream_ = -1;
    std::vector<float> samples_;
    std::vector<mediagen::EncodedPacket> packets_;
};

}  // namespace setup

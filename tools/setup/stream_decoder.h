// One stream of an opened file through its FFmpeg decoder, packet by packet.
#pragma once

#include <functional>
#include <string>

#include "mediagen/ffmpeg.h"

namespace setup {

class StreamDecoder {
public:
    ~StreamDecoder();
    StreamDecoder() = default;
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // threads 0: as many as the machine has.
    bool open(const AVStream* stream, int threads, std::string& error);
    // Hands the packet (null: the end, to drain the decoder) and calls
    // `decoded` with every frame it gives, until it wants more. A damaged
    // packet is skipped, as a player skips it; false when `decoded` says
    // stop or the decoder fails for good.
    bool decode(const AVPacket* packet, const std::function<bool(AVFrame*)>& decoded);
    AVCodecContext* context() { return context_; }

private:
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
};

}  // namespace setup

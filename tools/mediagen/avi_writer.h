// Writes encoded streams into an AVI file with libavformat, bit-exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mediagen/encoded_packet.h"
#include "mediagen/ffmpeg.h"

namespace mediagen {

class AviWriter {
public:
    ~AviWriter();
    bool open(const std::string& path);
    // Adds a stream coded by the encoder context; tag 0 keeps the muxer's
    // default four-character code. Returns the stream index or -1.
    int addStream(const AVCodecContext* encoder, uint32_t tag);
    bool start();
    // Packet timestamps are in the encoder's time base.
    bool write(int stream, const EncodedPacket& packet);
    bool finish();

private:
    AVFormatContext* format_ = nullptr;
    std::vector<AVRational> encoderTimeBases_;
    AVPacket* packet_ = nullptr;
    bool started_ = false;
};

// Writes one stream's packets as a whole AVI file.
bool writeSingleStreamAvi(const std::string& path, const AVCodecContext* encoder, uint32_t tag,
                          const std::vector<EncodedPacket>& packets);

}  // namespace mediagen

// A coded packet as an encoder hands it out, timestamps in the encoder's
// time base.
#pragma once

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVPacket;

namespace mediagen {

struct EncodedPacket {
    std::vector<uint8_t> data;
    int64_t pts = 0;
    int64_t dts = 0;
    bool key = false;
};

// Which of an encoder's packets are key frames: all of them (audio), or
// those the encoder flags.
enum class KeyPackets { All, Flagged };

// Moves every packet the encoder has ready to out, through the scratch
// packet, until it wants more input or is drained. False on an encoder error.
bool receivePackets(AVCodecContext* context, AVPacket* scratch, KeyPackets keys, std::vector<EncodedPacket>& out);

}  // namespace mediagen

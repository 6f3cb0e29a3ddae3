// A coded packet as an encoder hands it out, timestamps in the encoder's
// time base.
#pragma once

#include <cstdint>
#include <vector>

namespace mediagen {

struct EncodedPacket {
    std::vector<uint8_t> data;
    int64_t pts = 0;
    int64_t dts = 0;
    bool key = false;
};

}  // namespace mediagen

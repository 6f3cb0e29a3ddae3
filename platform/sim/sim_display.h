// Sim display: keeps every presented frame so that tests can read it back.
#pragma once

#include <cstdint>
#include <vector>

#include "core/host/display.h"

namespace platform::sim {

struct CapturedFrame {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<uint8_t> pixels;  // top row first, tightly packed rows
};

class SimDisplay : public HostDisplay {
public:
    bool open(int width, int height, int bitsPerPixel) override {
        opened = true;
        return true;
    }
    void present(const FrameView& frame) override;
    void close() override { opened = false; }

    bool opened = false;
    std::vector<CapturedFrame> frames;
};

}  // namespace platform::sim

#include "sim/sim_display.h"

#include <cstring>

namespace platform::sim {

void SimDisplay::present(const FrameView& frame) {
    CapturedFrame captured;
    captured.width = frame.width;
    captured.height = frame.height;
    captured.bitsPerPixel = frame.bitsPerPixel;
    const int rowBytes = frame.width * frame.bitsPerPixel / 8;
    captured.pixels.resize(static_cast<size_t>(rowBytes) * frame.height);
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(captured.pixels.data() + static_cast<size_t>(y) * rowBytes,
                    frame.pixels + static_cast<size_t>(y) * frame.pitch, rowBytes);
    frames.push_back(std::move(captured));
}

}  // namespace platform::sim

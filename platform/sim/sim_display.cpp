/*
 * Keeps two views of the program's output: a history of presented frames and the picture now on
 * the screen. present copies a whole frame into both, while showDrawn patches only the changed
 * area into the visible one. Copies are stored without row padding, which lets raw and rgb find a
 * pixel from the width alone.
 */
#include "sim/sim_display.h"

#include <cstring>

namespace platform::sim {

uint32_t CapturedFrame::raw(int x, int y) const {
    const int bytes = bitsPerPixel / 8;
    // x and y must lie inside the frame. Pixel (2, 1) of a 16-bit frame 10 wide starts at byte (10
    // + 2) * 2 = 24.
    const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * width + x) * bytes;
    if (bytes == 2) return static_cast<uint32_t>(p[0] | (p[1] << 8));
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

PixelRgb CapturedFrame::rgb(int x, int y) const {
    const uint32_t value = raw(x, y);
    if (bitsPerPixel == 16) {
        // Or-ing the top bits back in fills the low bits left by the shift: 5-bit 16 becomes 128 |
        // 4 = 132.
        const uint32_t r = (value >> 11) & 0x1F, g = (value >> 5) & 0x3F, b = value & 0x1F;
        return {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
                static_cast<uint8_t>((b << 3) | (b >> 2))};
    }
    return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

bool SimDisplay::open(int w, int h, int bpp) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!available) return false;
        opened = true;
        width = w;
        height = h;
        bitsPerPixel = bpp;
        ++openCount;
    }
    // The mutex is not recursive, so it has to be released before a callback that may lock it or
    // call the display again.
    if (onOpen) onOpen();
    return true;
}

namespace {

CapturedFrame capture(const FrameView& frame) {
    CapturedFrame captured;
    captured.width = frame.width;
    captured.height = frame.height;
    captured.bitsPerPixel = frame.bitsPerPixel;
    const size_t rowBytes = static_cast<size_t>(frame.width) * (frame.bitsPerPixel / 8);
    captured.pixels.resize(rowBytes * frame.height);
    // Copied row by row because the source pitch may be larger than the packed row.
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(captured.pixels.data() + y * rowBytes, frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch,
                    rowBytes);
    return captured;
}

}  // namespace

void SimDisplay::showDrawn(const FrameView& frame, const FrameArea& changed) {
    std::lock_guard<std::mutex> guard(lock);
    ++drawnCount;
    // With no picture of the same size and depth to patch, the whole frame is taken and `changed`
    // is not used.
    if (visible.width != frame.width || visible.height != frame.height || visible.bitsPerPixel != frame.bitsPerPixel) {
        visible = capture(frame);
        return;
    }
    const size_t bytes = static_cast<size_t>(frame.bitsPerPixel / 8);
    const size_t rowBytes = static_cast<size_t>(frame.width) * bytes;
    // right and bottom are exclusive: left 2, right 5 at 16 bits copies 6 bytes per row, from byte
    // 4 of the row.
    const size_t spanBytes = static_cast<size_t>(changed.right - changed.left) * bytes;
    for (int y = changed.top; y < changed.bottom; ++y)
        std::memcpy(visible.pixels.data() + y * rowBytes + changed.left * bytes,
                    frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch + changed.left * bytes, spanBytes);
}

void SimDisplay::present(const FrameView& frame) {
    CapturedFrame captured = capture(frame);
    std::lock_guard<std::mutex> guard(lock);
    ++presentedCount;
    // A copy, because showDrawn later alters the visible picture while the one in the history must
    // stay as presented.
    visible = captured;
    frames.push_back(std::move(captured));
    while (keepFrames != 0 && frames.size() > keepFrames) frames.pop_front();
}

void SimDisplay::close() {
    std::lock_guard<std::mutex> guard(lock);
    opened = false;
    ++closeCount;
}

}  // namespace platform::sim

// Sim display: captures presented frames so that tests can read them back.
//
// Contract: open() fails while `available` is false (a machine without a
// display); present() copies the frame. Only the last `keepFrames` frames
// are kept, so that long runs stay bounded (0 keeps every one);
// `presentedCount` counts them all, kept or not. Frames are written on the
// thread that flips (the main thread); read them after the run or under `lock`.
// `visible` is what the screen shows now: the last presented frame with
// every drawing on the front buffer since (showDrawn, from any thread, under
// `lock`) applied to it.
// onOpen, when set, is called after each open that succeeded (the display
// mode is taken), on the opening thread and without `lock` held: a test
// arms there what should happen next to a program that has the mode.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "core/host/display.h"

namespace platform::sim {

struct PixelRgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const PixelRgb&) const = default;
};

struct CapturedFrame {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;         // 16 (5-6-5) or 32 (X8R8G8B8)
    std::vector<uint8_t> pixels;  // top row first, tightly packed rows

    // The pixel as stored (16 or 32 bits), and as its colour (16-bit
    // channels widened by repeating their top bits, so 5-bit 31 is 255).
    uint32_t raw(int x, int y) const;
    PixelRgb rgb(int x, int y) const;
};

class SimDisplay : public HostDisplay {
public:
    bool open(int width, int height, int bitsPerPixel) override;
    void present(const FrameView& frame) override;
    void showDrawn(const FrameView& frame, const FrameArea& changed) override;
    void close() override;

    // Script.
    bool available = true;
    size_t keepFrames = 64;
    std::function<void()> onOpen;

    // What happened.
    bool opened = false;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int openCount = 0;
    int closeCount = 0;
    uint64_t presentedCount = 0;
    std::deque<CapturedFrame> frames;  // the last frames presented, oldest first
    CapturedFrame visible;
    uint64_t drawnCount = 0;           // showDrawn calls
    std::mutex lock;
};

}  // namespace platform::sim

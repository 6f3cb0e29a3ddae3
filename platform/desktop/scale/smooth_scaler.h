// Bilinear scaling of a mode's frame into its letterboxed place in a 32-bit
// (X8R8G8B8) destination such as the window's framebuffer, for the CPU
// presentation path.
//
// Chosen by measurement: a grey test picture with fine detail, 800x600 to
// 1440x1080 (its place at 1920x1080), one core of a shared machine (the
// ratios are what count), PSNR against a Lanczos scale of the same picture:
//   SDL_BlitScaled (nearest, the path's old scaler)   36.5 dB   1.0 ms
//   SDL_SoftStretchLinear                             42.5 dB   4.1 ms
//   pixman bilinear, x8r8g8b8 source                  42.5 dB   2.8 ms
//   pixman bilinear, r5g6b5 source                    37.9 dB  34.1 ms
//   libswscale bilinear, bgr0 source                  42.6 dB  16.3 ms
//   libswscale bilinear, rgb565 source                36.4 dB  16.8 ms
//   libswscale bicubic, bgr0 source                   51.3 dB  33.5 ms
//   this kernel, x8r8g8b8 source                      42.6 dB   1.4 ms
//   this kernel, r5g6b5 source                        38.0 dB   3.3 ms
// The 16-bit sources' lower figures are the 16-bit picture's own loss.
// pixman, the fastest library, blends with 7-bit weights and steps through
// the picture in 16.16 fixed point: on fine detail it is up to 11 levels off
// a true bilinear at 3840x2160. So the kernel of our own scales: it is
// separable, each frame row is scaled across once into a row of 8.8
// fixed-point channels, two screen pixels at a time in 16-bit vector
// lanes, and each screen row is a blend of the two frame rows around it;
// which frame pixels and weights each screen column and row takes is worked
// out once, exactly, when the scaler is made for a size. It stays within
// one level of a true bilinear, 16-bit frames widened to 32 bits first.
//
// With AVX2, four screen columns a step: for each two of them, whose four
// frame pixels lie among four neighbouring ones (any scale down to half
// size), one 16-byte load and a byte shuffle give their channels; the
// screen rows are written with streaming stores, as the display server, not
// this thread, reads them next. At 800x600 to 1440x1080 (its place at
// 1920x1080, bench/scale_bench.cpp) that took 1.54 ms to 1.12 ms, and the
// running saver's CPU 0.3 to 0.5 ms a frame (the display server's, with
// the rows no longer in this core's cache, 0.05 ms more). Places below
// half size, and machines without AVX2, take the pairs' kernel above.
// Each screen row's pages are readied two rows ahead (kernel/page_warming.h):
// in the running saver, after the wait between frames, that took the
// scale from about 1.8 to 1.55 ms a frame. For a single screen the blend
// streams each step straight to its row, without the loop over the twins:
// 1.26-1.48 ms to 1.03-1.18 ms in the benchmark, and the running saver's
// CPU 0.4 ms a frame less.
//
// Contract: made for one frame size and one place, once per destination
// size; scale() is called from one thread at a time, with frames of that
// size. It writes the place only; fillBars() writes the rest of the
// destination black.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform::desktop {

enum class SourceLayout { rgb565, xrgb8888 };

struct ScaleSource {
    const uint8_t* pixels = nullptr;
    int pitch = 0;  // bytes per row, top row first
    int width = 0;
    int height = 0;
    SourceLayout layout = SourceLayout::xrgb8888;
};

// 32-bit X8R8G8B8 pixels.
struct ScaleTarget {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

struct ScalePlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class SmoothScaler {
public:
    // A source narrower than two pixels is not scaled.
    SmoothScaler(int sourceWidth, int sourceHeight, ScalePlace place);
    SmoothScaler(const SmoothScaler&) = delete;
    SmoothScaler& operator=(const SmoothScaler&) = delete;

    bool fits(int sourceWidth, int sourceHeight, ScalePlace place) const;
    // Writes nothing for a source of another size, or a place that does not
    // lie inside the target.
    void scale(const ScaleSource& source, const ScaleTarget& target) { scale(source, target, {}); }
    // The same, and each scaled row written at once into the same place of
    // each of `copies` (of the target's size), as it is made: far cheaper
    // than a second scale or a later copy.
    void scale(const ScaleSource& source, const ScaleTarget& target, std::span<const ScaleTarget> copies);
    void fillBars(const ScaleTarget& target) const;

    // Two neighbouring screen columns: the byte offset of the left one of
    // the two neighbouring frame pixels each blends, and their weights out
    // of 256, per channel lane.
    struct ColumnPair {
        int32_t left[2];
        uint16_t weight[16];
    };
    // Four neighbouring screen columns, as two pairs: for each pair, the
    // byte of its window of four frame pixels that each left channel takes
    // (the right one lies a pixel on; odd bytes zero the high halves), and
    // the right pixels' weights out of 256, per channel lane.
    struct alignas(32) ColumnQuad {
        uint8_t left[32];
        uint16_t weight[16];
    };
    // A screen row: the frame rows it blends and the lower one's weight,
    // out of 65536.
    struct RowTap {
        int first;
        int second;
        uint16_t weight;
    };

private:
    bool placeInside(const ScaleTarget& target) const;
    bool layQuads();
    void layPairs();
    const uint16_t* scaledAcross(const ScaleSource& source, int row, int keep);
    void scaleRowAcross(const uint8_t* sourceRow, uint16_t* out) const;

    int sourceWidth_;
    int sourceHeight_;
    ScalePlace place_;
    std::vector<ColumnPair> columns_;  // or, where every pair fits a window:
    std::vector<ColumnQuad> quads_;
    std::vector<int32_t> windows_;  // each pair's window: its first byte in the frame row
    std::vector<RowTap> rows_;
    std::vector<uint32_t> wide_;       // one 16-bit frame row in 32 bits
    std::vector<uint16_t> across_[2];  // two frame rows scaled across, 4 lanes a pixel
    int acrossRow_[2] = {-1, -1};
};

}  // namespace platform::desktop

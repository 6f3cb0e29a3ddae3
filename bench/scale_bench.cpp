// The CPU path's bilinear scaler, an 800x600 frame into its letterboxed place
// at each window size people run at (the window's size in the name). The
// figure to watch is 1920x1080: it belongs to a frame's whole cost, which
// bench/side_by_side.sh holds against a plain player's.
#include "desktop/scale/smooth_scaler.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using platform::desktop::ScalePlace;
using platform::desktop::SmoothScaler;
using platform::desktop::SourceLayout;

void scaleFrame(benchmark::State& state, int windowWidth, int windowHeight, ScalePlace place, int bitsPerPixel) {
    std::vector<uint8_t> frame(800 * 600 * bitsPerPixel / 8);
    std::mt19937 random(3);
    for (uint8_t& byte : frame) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> window(static_cast<size_t>(windowWidth) * windowHeight * 4);
    SmoothScaler scaler(800, 600, place);
    const SourceLayout layout = bitsPerPixel == 16 ? SourceLayout::rgb565 : SourceLayout::xrgb8888;
    for (auto _ : state) {
        scaler.scale({frame.data(), 800 * bitsPerPixel / 8, 800, 600, layout},
                     {window.data(), windowWidth * 4, windowWidth, windowHeight});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * place.width * place.height);
}

BENCHMARK_CAPTURE(scaleFrame, to1024x768, 1024, 768, ScalePlace{0, 0, 1024, 768}, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scaleFrame, to1280x1024, 1280, 1024, ScalePlace{0, 32, 1280, 960}, 32)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scaleFrame, to1440x1080, 1440, 1080, ScalePlace{0, 0, 1440, 1080}, 32)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scaleFrame, to1920x1080, 1920, 1080, ScalePlace{240, 0, 1440, 1080}, 32)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scaleFrame, to1920x1080From16Bit, 1920, 1080, ScalePlace{240, 0, 1440, 1080}, 16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scaleFrame, to2560x1440, 2560, 1440, ScalePlace{320, 0, 1920, 1440}, 32)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scaleFrame, to3840x2160, 3840, 2160, ScalePlace{480, 0, 2880, 2160}, 32)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scaleFrame, to640x400, 640, 400, ScalePlace{53, 0, 533, 400}, 32)->Unit(benchmark::kMillisecond);
// Below half size each screen pair's frame pixels are read apart (the pairs' kernel).
BENCHMARK_CAPTURE(scaleFrame, to330x240, 330, 240, ScalePlace{5, 0, 320, 240}, 32)->Unit(benchmark::kMillisecond);

}  // namespace

// The blend of a full 800 x 600 opaque picture at alpha 255, the frame loop's
// worst case, against a plain copy of the frame's 1440000 pixel bytes.
// BM_BlendAgainstMemcpy times both in turn, with the kernel blendImagePart
// uses, and reports their ratio, which should stay at or below 4.
#include "graphics/blend.h"
#include "graphics/blend_rows.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// Allocation and filling happen before a timed loop starts. blend and copy both write to
// buffer->pixels, so their times differ by the work and not by the destination.
struct BlendScene {
    std::unique_ptr<FrameBuffer> buffer = std::make_unique<FrameBuffer>();
    std::vector<BYTE> copySource = std::vector<BYTE>(framePixelBytes);
    Image picture;

    BlendScene() {
        // The fixed seed gives each scene the same pixels, so the plain, AVX2 and AVX-512 runs
        // blend the same picture.
        std::mt19937 random(7);
        initFrameBuffer(buffer.get());
        for (BYTE& byte : buffer->pixels) byte = BYTE(random());
        for (BYTE& byte : copySource) byte = BYTE(random());
        picture.width = frameWidth;
        picture.height = frameHeight;
        picture.bitsPerPixel = 32;
        picture.pixels = static_cast<uint32_t*>(std::malloc(size_t(frameWidth) * frameHeight * 4));
        // The OR forces the low byte, the alpha, to 255 and leaves the other three random:
        // 0x12345678 becomes 0x123456FF.
        for (uint32_t i = 0; i < uint32_t(frameWidth * frameHeight); ++i) picture.pixels[i] = random() | 0xFF;
    }

    void blend(BlendRowFunction row) {
        blendImagePartWith(row, &picture, buffer.get(), 255, 0, 0, frameWidth, frameHeight);
        // Marks the written pixels as used, so the compiler can't drop the blend as dead work.
        benchmark::DoNotOptimize(buffer->pixels);
        benchmark::ClobberMemory();
    }

    void copy() {
        std::memcpy(buffer->pixels, copySource.data(), framePixelBytes);
        benchmark::DoNotOptimize(buffer->pixels);
        benchmark::ClobberMemory();
    }
};

void BM_FrameMemcpy(benchmark::State& state) {
    BlendScene scene;
    for (auto _ : state) scene.copy();
    // The count is 64 bits wide because the product outgrows 32: 3000 iterations of 1440000 bytes
    // make 4320000000.
    state.SetBytesProcessed(int64_t(state.iterations()) * framePixelBytes);
}
BENCHMARK(BM_FrameMemcpy);

void BM_BlendFullFramePlain(benchmark::State& state) {
    BlendScene scene;
    for (auto _ : state) scene.blend(blendRowPlain);
}
BENCHMARK(BM_BlendFullFramePlain);

void BM_BlendFullFrameAvx2(benchmark::State& state) {
    // Tested before the kernel runs, since AVX2 instructions fault on a processor without them.
    // SkipWithError doesn't leave the function, so the return is needed.
    if (!avx2BlendAvailable()) {
        state.SkipWithError("no AVX2");
        return;
    }
    BlendScene scene;
    for (auto _ : state) scene.blend(blendRowAvx2);
}
BENCHMARK(BM_BlendFullFrameAvx2);

void BM_BlendFullFrameAvx512(benchmark::State& state) {
    if (!avx512BlendAvailable()) {
        state.SkipWithError("no AVX-512");
        return;
    }
    BlendScene scene;
    for (auto _ : state) scene.blend(blendRowAvx512);
}
BENCHMARK(BM_BlendFullFrameAvx512);

void BM_BlendAgainstMemcpy(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    BlendScene scene;
    Clock::duration blendTime{}, copyTime{};
    for (auto _ : state) {
        auto start = Clock::now();
        scene.copy();
        // One clock reading ends the copy and starts the blend, so the two spans meet without a
        // gap.
        auto copied = Clock::now();
        scene.blend(fastestBlendRow());
        auto blended = Clock::now();
        copyTime += copied - start;
        blendTime += blended - copied;
        // Hands over the blend's span alone; with UseManualTime the copy stays out of the reported
        // time.
        state.SetIterationTime(std::chrono::duration<double>(blended - copied).count());
    }
    // A ratio of summed times, not a mean of ratios: 6 ms of blends over 2 ms of copies gives 3.
    state.counters["blendOverMemcpy"] = double(blendTime.count()) / double(copyTime.count());
}
BENCHMARK(BM_BlendAgainstMemcpy)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();

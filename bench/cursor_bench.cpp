// Cursor step: one moveCursor, lock to unlock, with its three to five blits
// on the visible surface, against five memcpys of a 32 x 32 block of 4-byte
// pixels (the area such a step touches, copied five times), measured in the
// same run; the ratio is the figure (at most 3).
#include <benchmark/benchmark.h>

#include <windows.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "graphics/display.h"
#include "graphics/software_cursor.h"
#include "resources/resource_ids.h"
#include "shell/design_space.h"
#include "support/saver_machine.h"
#include "support/plain_window.h"

namespace {

// The saver's display and cursor on a sim machine, as the session sets them up.
struct CursorOnDisplay {
    CursorOnDisplay() {
        window = createPlainWindow("CursorBench", "Cursor");
        screenWidth = designWidth;
        screenHeight = designHeight;
        sim.display.keepFrames = 1;
        ready = SUCCEEDED(openDisplay(window, 800, 600, 32));
        softwareCursor.x = 400;
        softwareCursor.y = 300;
        InitializeCriticalSection(&screenLock);
        ready = ready && SUCCEEDED(startCursor(GetModuleHandleA(nullptr), window, resourceIds::cursorBitmap,
                                               &softwareCursor.width, &softwareCursor.height));
        moveCursor(false, 1, 0);  // past the first move, which saves nothing
    }
    ~CursorOnDisplay() {
        stopCursor();
        DeleteCriticalSection(&screenLock);
        closeDisplay();
        DestroyWindow(window);
    }
    SaverMachine sim;
    HWND window = nullptr;
    bool ready = false;
};

constexpr size_t blockBytes = 32 * 32 * 4;

double nanosecondsPer(int rounds, auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) work(i);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / rounds;
}

// dx alternates so that the cursor stays put on average: 10 overlaps (one
// blit into the work surface and three more), 20 is a separate move (three).
void CursorStepAgainstFiveMemcpys(benchmark::State& state) {
    const LONG step = static_cast<LONG>(state.range(0));
    CursorOnDisplay cursor;
    if (!cursor.ready) {
        state.SkipWithError("no cursor");
        return;
    }
    std::vector<uint8_t> from(blockBytes * 5, 7), to(blockBytes * 5);
    constexpr int rounds = 2000;
    double stepNs = 0, copyNs = 0;
    for (auto _ : state) {
        stepNs = nanosecondsPer(rounds, [&](int i) { moveCursor(false, i % 2 ? -step : step, 0); });
        copyNs = nanosecondsPer(rounds, [&](int i) {
            for (size_t k = 0; k < 5; ++k) std::memcpy(to.data() + k * blockBytes, from.data() + k * blockBytes, blockBytes);
            from[static_cast<size_t>(i) % from.size()] ^= 1;
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        });
    }
    state.counters["step_ns"] = stepNs;
    state.counters["five_memcpy_ns"] = copyNs;
    state.counters["ratio"] = stepNs / copyNs;
}
BENCHMARK(CursorStepAgainstFiveMemcpys)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// A cursor thread blitting onto the front buffer while the main thread draws
// frames through the back buffer's DC and flips, both under one screen lock
// as a full-screen program keeps them.
#include <atomic>
#include <mutex>
#include <thread>

#include "display/display_fixture.h"

namespace display_test {
namespace {

using ConcurrentDrawingTest = DisplayTest;

TEST_F(ConcurrentDrawingTest, CursorMovesAndFlipsInterleaveSafely) {
    ASSERT_EQ(openDevice(800, 600, 32), DD_OK);
    ASSERT_EQ(createFlipChain(), DD_OK);
    sim.display.keepFrames = 1;
    IDirectDrawSurface7* cursor = nullptr;
    IDirectDrawSurface7* saveUnder = nullptr;
    ASSERT_EQ(createOffscreen(16, 16, &cursor), DD_OK);
    ASSERT_EQ(createOffscreen(16, 16, &saveUnder), DD_OK);
    fillSurface(cursor, 0xFFFFFF);
    DDCOLORKEY key{0, 0};
    ASSERT_EQ(cursor->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);

    std::mutex screenLock;
    std::atomic<bool> stop{false};
    std::atomic<int> moves{0};
    std::thread mouse([&] {
        int x = 0;
        while (!stop) {
            std::lock_guard<std::mutex> guard(screenLock);
            x = (x + 7) % 780;
            RECT under{x, 100, x + 16, 116};
            saveUnder->BltFast(0, 0, primary, &under, DDBLTFAST_WAIT);
            primary->BltFast(x, 100, cursor, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
            ++moves;
        }
    });

    constexpr int frameCount = 60;
    for (int frame = 0; frame < frameCount; ++frame) {
        HDC dc = nullptr;
        ASSERT_EQ(backBuffer->GetDC(&dc), DD_OK);
        BitBlt(dc, 0, 0, 800, 600, nullptr, 0, 0, frame % 2 ? BLACKNESS : WHITENESS);
        backBuffer->ReleaseDC(dc);
        std::lock_guard<std::mutex> guard(screenLock);
        backBuffer->BltFast(400, 300, cursor, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
        ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
    }
    while (moves < 10) std::this_thread::yield();
    stop = true;
    mouse.join();
    EXPECT_EQ(sim.display.presentedCount, static_cast<uint64_t>(frameCount));
    // The last frame was cleared to black, with the white cursor at (400, 300).
    const platform::sim::CapturedFrame& last = sim.display.frames.back();
    EXPECT_EQ(last.raw(0, 0), 0x000000u);
    EXPECT_EQ(last.raw(405, 305), 0xFFFFFFu);
}

}  // namespace
}  // namespace display_test

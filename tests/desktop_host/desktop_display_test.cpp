// The desktop display on SDL's dummy video driver with its software renderer
// (no X server, no GL), and without any usable video driver.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <vector>

#include "desktop/diagnostics/step_latency.h"
#include "desktop/sdl/sdl_display.h"
#include "desktop/sdl/sdl_clock.h"
#include "desktop/sdl/sdl_context.h"
#include "sim/sim_machine.h"

namespace {

class DesktopDisplayTest : public ::testing::Test {
protected:
    ~DesktopDisplayTest() override {
        platform::desktop::shutdownVideo();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
        unsetenv("MIREVAL_FRAME_DUMP");
        unsetenv("MIREVAL_RENDERER");
        unsetenv("MIREVAL_PRESENT_COUNT");
    }
    static void useDummyVideo() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        // Otherwise SDL tries a GL driver for the window's framebuffer and
        // unloads it again, leaving leaks the checker cannot attribute.
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    }
    platform::sim::SimMachine sim;  // a temp folder for the dumps
};

TEST_F(DesktopDisplayTest, NoVideoDriverMeansOpenFails) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    platform::desktop::DesktopDisplay display;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(display.open(800, 600, 32));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no display"), std::string::npos);
    EXPECT_EQ(platform::desktop::window(), nullptr);
    display.close();
}

TEST_F(DesktopDisplayTest, OpensAFullScreenWindowAndPresentsAtBothDepths) {
    useDummyVideo();
    // The renderer's logical size is the GPU path's.
    setenv("MIREVAL_RENDERER", "gpu", 1);
    const std::string folder = sim.driveFolder() + "/dump";
    setenv("MIREVAL_FRAME_DUMP", (folder + ":2").c_str(), 1);
    platform::desktop::DesktopDisplay display;
    for (int bits : {32, 16}) {
        SCOPED_TRACE(bits);
        ASSERT_TRUE(display.open(800, 600, bits)) << SDL_GetError();
        SDL_Window* window = platform::desktop::window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_Renderer* renderer = SDL_GetRenderer(window);
        ASSERT_NE(renderer, nullptr);
        int width = 0, height = 0;
        SDL_RenderGetLogicalSize(renderer, &width, &height);
        EXPECT_EQ(width, 800);
        EXPECT_EQ(height, 600);
        std::vector<uint8_t> pixels(800 * 600 * bits / 8, 0x80);
        platform::FrameView frame{800, 600, bits, 800 * bits / 8, pixels.data()};
        for (int flip = 0; flip < 2; ++flip) {
            display.present(frame);
            display.presentQueued();  // as the program's next wait does
        }
    }
    display.close();
    EXPECT_EQ(platform::desktop::window(), nullptr);
    // Four frames presented, every second one saved.
    EXPECT_TRUE(std::filesystem::exists(folder + "/frame-000002.png"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/frame-000004.png"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/frame-000003.png"));
}

TEST_F(DesktopDisplayTest, FramesOfAnotherShapeAreIgnored) {
    useDummyVideo();
    platform::desktop::DesktopDisplay display;
    ASSERT_TRUE(display.open(800, 600, 32)) << SDL_GetError();
    std::vector<uint8_t> small(4 * 4 * 4);
    display.present(platform::FrameView{4, 4, 32, 16, small.data()});
    display.close();
    display.present(platform::FrameView{4, 4, 32, 16, small.data()});
}

// The CPU path on the dummy driver's framebuffer (1024x768): a 640x400 mode
// leaves bars of 64 rows above and below a 1024x640 picture.
class CpuPathTest : public DesktopDisplayTest {
protected:
    static constexpr int modeWidth = 640;
    static constexpr int modeHeight = 400;
    CpuPathTest() {
        useDummyVideo();
        setenv("MIREVAL_RENDERER", "cpu", 1);
    }
    static uint32_t pixelAt(int x, int y) {
        SDL_Surface* surface = SDL_GetWindowSurface(platform::desktop::window());
        return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                  static_cast<ptrdiff_t>(y) * surface->pitch + x * 4);
    }
    void presentColour(platform::desktop::DesktopDisplay& display, uint32_t xrgb) {
        flip(display, xrgb);
        display.presentQueued();  // as the program's next wait does
    }

public:
    void flip(platform::desktop::DesktopDisplay& display, uint32_t xrgb) {
        frame_.assign(modeWidth * modeHeight, xrgb);
        display.present(platform::FrameView{modeWidth, modeHeight, 32, modeWidth * 4,
                                            reinterpret_cast<const uint8_t*>(frame_.data())});
    }

protected:
    std::vector<uint32_t> frame_;
};

TEST_F(CpuPathTest, PictureIsScaledCentredBetweenBlackBars) {
    platform::desktop::DesktopDisplay display;
    ASSERT_TRUE(display.open(modeWidth, modeHeight, 32)) << SDL_GetError();
    EXPECT_EQ(display.presentation(), platform::desktop::Presentation::cpu);
    // No SDL renderer at all: the path scales the frame and maps the mouse.
    EXPECT_EQ(SDL_GetRenderer(platform::desktop::window()), nullptr);
    ASSERT_EQ(SDL_GetWindowSurface(platform::desktop::window())->format->format, SDL_PIXELFORMAT_RGB888);
    presentColour(display, 0x00336699);
    const struct {
        int x, y;
        uint32_t expected;
    } probes[] = {{0, 0, 0}, {1023, 63, 0}, {0, 64, 0x336699}, {512, 384, 0x336699},
                  {1023, 703, 0x336699}, {0, 704, 0}, {1023, 767, 0}};
    for (const auto& probe : probes) {
        SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y));
        EXPECT_EQ(pixelAt(probe.x, probe.y) & 0xFFFFFF, probe.expected);
    }
    display.close();
}

// A flip is shown when the program next waits, so that the scale and the
// trip to the X server fall inside its pacing; never later than its next
// flip, and a pump shows it once it has waited too long.
TEST_F(CpuPathTest, AFlippedFrameIsShownWhenTheProgramWaitsOrSooner) {
    constexpr uint32_t first = 0x00112233, second = 0x00445566;
    struct Case {
        const char* what;
        void (*after)(platform::desktop::DesktopDisplay&, CpuPathTest&);
        uint32_t shown;  // at the picture's centre afterwards
    };
    const Case cases[] = {
        {"nothing yet", [](auto&, auto&) {}, 0},
        {"the program waits", [](auto& display, auto&) { display.presentQueued(); }, first},
        {"an early pump", [](auto& display, auto&) { display.presentDrawn(); }, 0},
        {"a pump once it has waited",
         [](auto& display, auto&) {
             SDL_Delay(20);
             display.presentDrawn();
         },
         first},
        {"the next flip", [](auto& display, auto& test) { test.flip(display, second); }, first},
        {"the next flip, then a wait",
         [](auto& display, auto& test) {
             test.flip(display, second);
             display.presentQueued();
         },
         second},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::desktop::DesktopDisplay display;
        ASSERT_TRUE(display.open(modeWidth, modeHeight, 32)) << SDL_GetError();
        flip(display, first);
        c.after(display, *this);
        EXPECT_EQ(pixelAt(512, 384) & 0xFFFFFF, c.shown);
        display.close();
    }
}

struct CountingEvents : platform::HostEvents {
    void pump() override { calls.push_back('p'); }
    void idle() override { calls.push_back('i'); }
    std::string calls;
};

TEST(DesktopClock, ASleepOnTheMainThreadGivesTheHostItsIdleMomentFirst) {
    CountingEvents events;
    platform::desktop::DesktopClock clock(&events);
    clock.sleep(0);
    EXPECT_EQ(events.calls, "p");  // no wait: nothing put off is done
    events.calls.clear();
    clock.sleep(10);
    ASSERT_GE(events.calls.size(), 2u);
    EXPECT_EQ(events.calls.substr(0, 2), "ip");
    EXPECT_EQ(events.calls.find('i', 1), std::string::npos);
}

// The frame's rows reach the screen in order and smoothly (400 rows onto
// 640): with a ramp down the frame, the screen's rows climb from its first
// value to its last, no screen row jumps past a frame row, and each row is
// one value across the whole width.
TEST_F(CpuPathTest, FrameRowsShowInOrderAndBlendOnlyWithTheirNeighbours) {
    platform::desktop::DesktopDisplay display;
    ASSERT_TRUE(display.open(modeWidth, modeHeight, 32)) << SDL_GetError();
    frame_.resize(modeWidth * modeHeight);
    auto ramp = [](int y) { return static_cast<uint32_t>(y * 255 / (modeHeight - 1)); };
    for (int y = 0; y < modeHeight; ++y)
        for (int x = 0; x < modeWidth; ++x) frame_[y * modeWidth + x] = 0x00010000u * (x & 0xFF) + 0x100u * ramp(y);
    display.present(platform::FrameView{modeWidth, modeHeight, 32, modeWidth * 4,
                                        reinterpret_cast<const uint8_t*>(frame_.data())});
    display.presentQueued();
    auto rampAt = [&](int x, int y) { return static_cast<int>((pixelAt(x, y) >> 8) & 0xFF); };
    EXPECT_LE(rampAt(512, 64), 1);
    EXPECT_GE(rampAt(512, 703), 254);
    int previous = 0;
    for (int y = 64; y < 704; ++y) {
        SCOPED_TRACE(y);
        const int value = rampAt(512, y);
        ASSERT_GE(value, previous);
        ASSERT_LE(value - previous, 2) << "a frame row skipped";
        previous = value;
        EXPECT_EQ(rampAt(0, y), value);
        EXPECT_EQ(rampAt(1023, y), value);
        EXPECT_EQ((pixelAt(1023, y) >> 16) & 0xFF, static_cast<uint32_t>((modeWidth - 1) & 0xFF));
    }
    display.close();
}

TEST_F(CpuPathTest, BarsAreDrawnOnExposeOnlyNeverPerFrame) {
    platform::desktop::DesktopDisplay display;
    ASSERT_TRUE(display.open(modeWidth, modeHeight, 32)) << SDL_GetError();
    presentColour(display, 0x00FFFFFF);
    // Something else painted over a bar: frames leave it alone ...
    SDL_Surface* surface = SDL_GetWindowSurface(platform::desktop::window());
    const SDL_Rect bar{0, 0, 1024, 64};
    SDL_FillRect(surface, &bar, 0x00FF0000);
    presentColour(display, 0x00FFFFFF);
    EXPECT_EQ(pixelAt(10, 10) & 0xFFFFFF, 0xFF0000u);
    // ... until the window is exposed.
    SDL_Event expose{};
    expose.type = SDL_WINDOWEVENT;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    expose.window.windowID = SDL_GetWindowID(platform::desktop::window());
    SDL_PushEvent(&expose);
    presentColour(display, 0x00FFFFFF);
    EXPECT_EQ(pixelAt(10, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixelAt(10, 100) & 0xFFFFFF, 0xFFFFFFu);
    display.close();
}

TEST_F(CpuPathTest, MouseArrivesInModeCoordinates) {
    platform::desktop::DesktopDisplay display;
    ASSERT_TRUE(display.open(modeWidth, modeHeight, 32)) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The picture is 1.6 times the mode's size; 64 rows of bar above it.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(platform::desktop::window());
    motion.motion.x = 512;
    motion.motion.y = 64 + 320;
    motion.motion.xrel = 16;
    motion.motion.yrel = -8;
    SDL_PushEvent(&motion);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = SDL_GetWindowID(platform::desktop::window());
    button.button.x = 1023;
    button.button.y = 64;
    SDL_PushEvent(&button);
    SDL_Event seen;
    ASSERT_EQ(SDL_PeepEvents(&seen, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION), 1);
    EXPECT_EQ(seen.motion.x, 320);
    EXPECT_EQ(seen.motion.y, 200);
    EXPECT_EQ(seen.motion.xrel, 10);
    EXPECT_EQ(seen.motion.yrel, -5);
    ASSERT_EQ(SDL_PeepEvents(&seen, 1, SDL_GETEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN), 1);
    EXPECT_EQ(seen.button.x, 639);
    EXPECT_EQ(seen.button.y, 0);
    display.close();
}

TEST_F(CpuPathTest, CountsEveryPresentIncludingDrawnChanges) {
    const std::string file = sim.driveFolder() + "/presents";
    setenv("MIREVAL_PRESENT_COUNT", file.c_str(), 1);
    platform::desktop::DesktopDisplay display;
    ASSERT_TRUE(display.open(modeWidth, modeHeight, 32)) << SDL_GetError();
    presentColour(display, 0x00102030);
    presentColour(display, 0x00102030);
    display.showDrawn(platform::FrameView{modeWidth, modeHeight, 32, modeWidth * 4,
                                          reinterpret_cast<const uint8_t*>(frame_.data())},
                      platform::FrameArea{0, 0, 32, 32});
    display.presentDrawn();
    display.presentDrawn();  // nothing new drawn: no present
    display.close();
    std::ifstream in(file);
    int count = 0;
    in >> count;
    EXPECT_EQ(count, 3);
}

// A step counts from its time stamp to the first present after the cursor
// was drawn past it; a present before that drawing is not its own.
TEST_F(DesktopDisplayTest, AStepIsMeasuredToThePresentAfterTheDrawingThatFollowsIt) {
    const std::string file = sim.driveFolder() + "/latency";
    setenv("MIREVAL_STEP_LATENCY", file.c_str(), 1);
    platform::desktop::StepLatency latency;
    unsetenv("MIREVAL_STEP_LATENCY");
    latency.noteStep(100);
    latency.shown(110);  // the cursor is not drawn after it yet
    latency.drawn();
    latency.noteStep(130);  // after the drawing: waits for the next one
    latency.shown(150);
    latency.shown(170);  // nothing drawn since
    latency.drawn();
    latency.shown(190);
    latency.write();
    std::ifstream in(file);
    std::vector<int> figures;
    for (int ms; in >> ms;) figures.push_back(ms);
    EXPECT_EQ(figures, (std::vector<int>{50, 60}));
}

TEST_F(DesktopDisplayTest, ForcedGpuKeepsTheRenderer) {
    useDummyVideo();
    setenv("MIREVAL_RENDERER", "gpu", 1);
    platform::desktop::DesktopDisplay display;
    ASSERT_TRUE(display.open(800, 600, 32)) << SDL_GetError();
    EXPECT_EQ(display.presentation(), platform::desktop::Presentation::gpu);
    EXPECT_NE(SDL_GetRenderer(platform::desktop::window()), nullptr);
    display.close();
}

}  // namespace

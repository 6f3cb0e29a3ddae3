// The desktop display on SDL's dummy video driver with its software renderer
// (no X server, no GL), and without any usable video driver.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "desktop/sdl/sdl_display.h"
#include "desktop/sdl/sdl_context.h"
#include "sim/sim_machine.h"

namespace {

// Takes a DesktopDisplay through open, present and close on SDL's own video, steered by
// environment variables that a case sets before it opens the display. Those variables and SDL's
// video belong to the process, so the destructor undoes both for the next case. Results are read
// back from the shared SDL window and from the picture files that presented frames leave in the
// sim machine's folder.
class DesktopDisplayTest : public ::testing::Test {
protected:
    ~DesktopDisplayTest() override {
        platform::desktop::shutdownVideo();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
        unsetenv("MIREVAL_FRAME_DUMP");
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
    const std::string folder = sim.driveFolder() + "/dump";
    setenv("MIREVAL_FRAME_DUMP", (folder + ":2").c_str(), 1);
    platform::desktop::DesktopDisplay display;
    // The second pass opens again with no close between, so the display must change from 32 to 16
    // bits while its window is up. The frame count runs on: frame 4 is the last one of the 16-bit
    // pass.
    for (int bits : {32, 16}) {
        SCOPED_TRACE(bits);
        ASSERT_TRUE(display.open(800, 600, bits)) << SDL_GetError();
        SDL_Window* window = platform::desktop::window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_Renderer* renderer = SDL_GetRenderer(window);
        ASSERT_NE(renderer, nullptr);
        int width = 0, height = 0;
        // The window takes the desktop's size, so the program's 800 by 600 is looked for in the
        // renderer's logical size.
        SDL_RenderGetLogicalSize(renderer, &width, &height);
        EXPECT_EQ(width, 800);
        EXPECT_EQ(height, 600);
        std::vector<uint8_t> pixels(800 * 600 * bits / 8, 0x80);
        platform::FrameView frame{800, 600, bits, 800 * bits / 8, pixels.data()};
        display.present(frame);
        display.present(frame);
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
    // A 4 by 4 frame at 32 bits has 16 bytes a row, 64 in all; reading it as 800 by 600 would run
    // far past the buffer.
    display.present(platform::FrameView{4, 4, 32, 16, small.data()});
    display.close();
    // With the display closed there is no window to draw to, and the call must still return.
    display.present(platform::FrameView{4, 4, 32, 16, small.data()});
}

}  // namespace

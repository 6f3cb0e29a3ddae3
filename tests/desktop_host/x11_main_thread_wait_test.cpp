// The main thread's wait between pumps on a private X server, with the
// display's window open: input on SDL's own connection ends it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "desktop/sdl/sdl_context.h"
#include "desktop/sdl/sdl_display.h"
#include "desktop/sdl/sdl_events.h"
#include "main_thread_wait.h"
#include "support/private_x_server.h"

namespace {

using namespace main_thread_wait;
using platform::desktop::DesktopDisplay;
using platform::desktop::DesktopEvents;

// On a private X server, with the display's window open: an event that
// reaches SDL's own connection (a property of its window changed by
// another client) ends the wait.
class MainThreadWaitOnX : public MainThreadWait {
protected:
    void SetUp() override {
        if (!server_.running()) GTEST_SKIP() << "no Xvfb";
        unsetenv("SDL_VIDEODRIVER");
        setenv("MIREVAL_RENDERER", "cpu", 1);
    }
    void TearDown() override {
        unsetenv("MIREVAL_RENDERER");
        platform::desktop::shutdownVideo();
    }
    // Takes in what opening the window brought, until a wait lasts its time.
    static void settle(DesktopEvents& events) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            SDL_PumpEvents();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            if (timedWait(events, 300ms) >= 290ms) return;
        }
    }
    testing_support::PrivateXServer server_;
};

TEST_F(MainThreadWaitOnX, EndsForInputOnSdlsConnection) {
    DesktopEvents events;
    DesktopDisplay display({}, {}, &events.wake());
    ASSERT_TRUE(display.open(800, 600, 32)) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(platform::desktop::window(), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    const Window window = info.info.x11.window;
    settle(events);

    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Clock::duration waited = waitWhile(events, [&] {
        const Atom name = XInternAtom(other, "MIREVAL_TEST_NOTE", False);
        const unsigned char note[] = "hello";
        XChangeProperty(other, window, name, XA_STRING, 8, PropModeReplace, note, 5);
        XSync(other, False);
    });
    XCloseDisplay(other);
    EXPECT_LT(waited, wakeBound);
    display.close();
}

}  // namespace

// The main thread's wait between pumps: it lasts its time when nothing
// comes, and ends as soon as something leaves the next pump work: a signal
// to end, a pointer hold or a drawing of another thread, input on SDL's
// connection to a real X server.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "desktop/sdl/sdl_context.h"
#include "desktop/sdl/sdl_display.h"
#include "desktop/sdl/sdl_events.h"
#include "sim/sim_machine.h"
#include "support/private_x_server.h"

namespace {

using namespace std::chrono_literals;
using platform::desktop::DesktopDisplay;
using platform::desktop::DesktopEvents;
using Clock = std::chrono::steady_clock;

// Far beyond any wake-up, far below the wait asked for: a wait that ends
// within it was ended by what the test did.
constexpr auto wakeBound = 5s;
constexpr auto longWait = 30s;

Clock::duration timedWait(DesktopEvents& events, std::chrono::milliseconds most) {
    const auto start = Clock::now();
    events.waitForInput(most);
    return Clock::now() - start;
}

// `act` runs on another thread a moment into a long wait.
Clock::duration waitWhile(DesktopEvents& events, const std::function<void()>& act) {
    std::thread other([&] {
        std::this_thread::sleep_for(100ms);
        act();
    });
    const Clock::duration waited = timedWait(events, longWait);
    other.join();
    return waited;
}

class MainThreadWait : public ::testing::Test {
protected:
    platform::sim::SimMachine sim;
};

TEST_F(MainThreadWait, LastsItsTimeWhenNothingComes) {
    DesktopEvents events;
    EXPECT_GE(timedWait(events, 150ms), 140ms);
}

TEST_F(MainThreadWait, EndsAtOnceForWhatTheNextPumpMustTake) {
    struct Case {
        const char* what;
        std::function<void(DesktopEvents&, DesktopDisplay&)> act;
    };
    const Case cases[] = {
        {"a signal to end", [](DesktopEvents&, DesktopDisplay&) { kill(getpid(), SIGTERM); }},
        {"a pointer hold asked by the input thread", [](DesktopEvents& events, DesktopDisplay&) { events.holdPointer(true); }},
        {"a drawing on the front buffer of another thread",
         [](DesktopEvents&, DesktopDisplay& display) {
             std::vector<uint8_t> pixels(16 * 16 * 4, 0x40);
             display.showDrawn(platform::FrameView{16, 16, 32, 16 * 4, pixels.data()}, platform::FrameArea{2, 2, 6, 6});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopEvents events;
        DesktopDisplay display({}, {}, &events.wake());
        EXPECT_LT(waitWhile(events, [&] { c.act(events, display); }), wakeBound);
        // The ring is taken: the next wait lasts again.
        EXPECT_GE(timedWait(events, 100ms), 90ms);
    }
}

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

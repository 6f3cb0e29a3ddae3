// The main thread's wait between pumps: it lasts its time when nothing
// comes, and ends as soon as something leaves the next pump work: a signal
// to end, a pointer hold or a drawing of another thread (input on SDL's
// connection to a real X server: x11_main_thread_wait_test.cpp).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "desktop/sdl/sdl_display.h"
#include "desktop/sdl/sdl_events.h"
#include "main_thread_wait.h"

namespace {

using namespace main_thread_wait;
using platform::desktop::DesktopDisplay;
using platform::desktop::DesktopEvents;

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

}  // namespace

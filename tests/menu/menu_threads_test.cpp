// The menu driven from two threads at once, as in a run: presses and drags
// from the mouse input thread while the main thread handles keys and timers
// and reads what it draws. Every view must show whole changes only. Run it
// under ThreadSanitizer too.
#include <atomic>
#include <string>
#include <thread>
#include <utility>

#include "graphics/software_cursor.h"
#include "menu/menu_fixture.h"
#include "shell/session_state.h"

namespace {

struct Point {
    LONG x, y;
};

// The about button, the authors button on the about panel, the authors
// panel itself (which closes it), the help button and the help panel's
// close box: pressed in turn they open and close every panel.
constexpr Point panelPresses[] = {{270, 490}, {200, 230}, {470, 35}, {210, 490}, {660, 30}};
// Two places on the wait slider with the knob and the text each gives.
constexpr Point waitDrags[] = {{462, 500}, {502, 512}};
const std::pair<LONG, std::string> waitViews[] = {{41, "14"}, {81, "28"}};

class MenuThreads : public MenuTest {
protected:
    // The mouse input thread's side: the cursor is moved under screenLock,
    // as the cursor does it.
    void pointerAt(Point point) {
        EnterCriticalSection(&screenLock);
        softwareCursor.x = point.x;
        softwareCursor.y = point.y;
        LeaveCriticalSection(&screenLock);
    }
};

TEST_F(MenuThreads, NoViewShowsAHalfMadeChange) {
    start(8000, 10);
    open();
    pointerAt(waitDrags[0]);
    onPointerMoved(true);

    std::atomic<bool> done{false};
    std::thread mouse([&] {
        for (int round = 0; round < 400; ++round) {
            for (Point press : panelPresses) {
                pointerAt(press);
                onPointerPressed();
            }
            pointerAt(waitDrags[round % 2]);
            onPointerMoved(true);
        }
        done = true;
    });

    int views = 0;
    while (!done || views < 100) {
        onKeyDown(views % 2 ? VK_LEFT : VK_RIGHT);
        onTimer(logoTimer);
        onTimer(fadeInTimer);
        const MenuView shown = currentMenuView();
        const int panelsOpen = shown.helpOpen + shown.aboutOpen + shown.authorsOpen;
        ASSERT_LE(panelsOpen, 1) << "help " << shown.helpOpen << " about " << shown.aboutOpen << " authors "
                                 << shown.authorsOpen;
        const bool knobAndTextAgree = (shown.waitKnob == waitViews[0].first && shown.waitText == waitViews[0].second) ||
                                      (shown.waitKnob == waitViews[1].first && shown.waitText == waitViews[1].second);
        ASSERT_TRUE(knobAndTextAgree) << shown.waitKnob << " with " << shown.waitText;
        ASSERT_TRUE(shown.shown);
        ++views;
    }
    mouse.join();
    EXPECT_FALSE(closeRequested());
}

}  // namespace

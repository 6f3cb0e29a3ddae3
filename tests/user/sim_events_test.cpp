// The sim's scripted input: each action reaches the program's window as
// Windows would deliver it, at the frame it was scheduled for.
#include <thread>

#include "user/input.h"
#include "user/mouse_state.h"
#include "user_fixture.h"

using platform::sim::SimEvents;
using platform::user::MouseButton;

// Leaves one window with nothing queued and nothing recorded, so the messages a test finds come
// from the input it schedules.
class SimInput : public UserTest {
protected:
    SimInput() {
        window = makeWindow();
        drain();
        clearSeen();
    }
    // Schedules the action for frame 0, lets the drain gather and dispatch it, then returns the
    // recorded messages of the given kinds. The record isn't cleared first, so a test that
    // delivers twice must call clearSeen between, or it counts the first delivery again. An empty
    // list is for calls made for their effect alone.
    std::vector<Seen> deliver(SimEvents::Action action, std::initializer_list<UINT> kinds) {
        sim.events.at(0, std::move(action));
        drain();
        return seen(kinds);
    }
    HWND window;
};

struct KeyCase {
    const char* name;
    SimEvents::Action action;
    UINT message;
    WPARAM key;
    // Expected state of bit 29 of lParam, which says that Alt was held during the key press.
    bool altContext;
};
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }


class SimKeys : public SimInput, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SimKeys, ArriveAsKeyMessages) {
    const KeyCase& c = GetParam();
    // Asks for both kinds of key message, so a key arriving as the wrong kind, or as both, fails
    // the count or the comparison.
    std::vector<Seen> keys = deliver(c.action, {WM_KEYDOWN, WM_SYSKEYDOWN});
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].message, c.message);
    EXPECT_EQ(keys[0].wParam, c.key);
    EXPECT_EQ((keys[0].lParam & (1 << 29)) != 0, c.altContext);
    EXPECT_EQ(keys[0].lParam & 0xFFFF, 1);  // repeat count
}

INSTANTIATE_TEST_SUITE_P(
    Sim, SimKeys,
    ::testing::Values(KeyCase{"Space", SimEvents::key(VK_SPACE), WM_KEYDOWN, VK_SPACE, false},
                      KeyCase{"Letter", SimEvents::key('A'), WM_KEYDOWN, 'A', false},
                      KeyCase{"Arrow", SimEvents::key(VK_LEFT), WM_KEYDOWN, VK_LEFT, false},
                      KeyCase{"AltLetter", SimEvents::sysKey('X'), WM_SYSKEYDOWN, 'X', true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimInput, AltF4AsksForASystemCloseWhichTheProgramMayRefuse) {
    // The canned answer keeps the command from the default procedure, which would go on to close
    // the window.
    answerWith(WM_SYSCOMMAND, 0);
    deliver(SimEvents::sysKey(VK_F4), {});
    // The scripted input was only the key. The command appears because the default procedure
    // turned Alt+F4 into SC_CLOSE.
    std::vector<Seen> commands = seen({WM_SYSCOMMAND});
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(SimInput, MouseMovesSetThePointerAskForTheCursorAndReportClientCoordinates) {
    DestroyWindow(window);
    // Placed away from the screen's origin so that client and screen coordinates differ: the
    // pointer at 451, 300 is at 351, 250 in a window whose corner is at 100, 50.
    window = makeWindow(WS_POPUP | WS_VISIBLE, {100, 50, 500, 450});
    drain();
    clearSeen();
    std::vector<Seen> moves = deliver(SimEvents::mouseMove(451, 300), {WM_SETCURSOR, WM_MOUSEMOVE});
    // The cursor question comes before the move it belongs to.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].message, static_cast<UINT>(WM_SETCURSOR));
    EXPECT_EQ(moves[1].message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(LOWORD(moves[1].lParam), 351);
    EXPECT_EQ(HIWORD(moves[1].lParam), 250);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 451);
    EXPECT_EQ(p.y, 300);
}

TEST_F(SimInput, ThePointerStaysOnTheScreen) {
    // Both coordinates lie outside the screen and are clamped separately: -20 becomes 0, and 900
    // becomes 599, the last row of a screen 600 high.
    deliver(SimEvents::mouseMove(-20, 900), {});
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 599);
}

TEST_F(SimInput, ClicksPressAndReleaseSwappedWhenTheButtonsAre) {
    // The right button is in the list to show that an unswapped left click produces nothing for
    // it.
    std::vector<Seen> plain = deliver(SimEvents::click(MouseButton::Left), {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN});
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(plain[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(plain[1].message, static_cast<UINT>(WM_LBUTTONUP));
    clearSeen();
    // Returns the setting as it was before the call, hence FALSE here and TRUE when the swap is
    // undone below.
    EXPECT_FALSE(SwapMouseButton(TRUE));
    // The script names the physical button; the message names its role, so a left click now
    // arrives as a right one.
    std::vector<Seen> swapped = deliver(SimEvents::click(MouseButton::Left), {WM_LBUTTONDOWN, WM_RBUTTONDOWN});
    ASSERT_EQ(swapped.size(), 1u);
    EXPECT_EQ(swapped[0].message, static_cast<UINT>(WM_RBUTTONDOWN));
    EXPECT_TRUE(SwapMouseButton(FALSE));
    clearSeen();
    EXPECT_EQ(deliver(SimEvents::click(MouseButton::Middle), {WM_MBUTTONDOWN}).size(), 1u);
}

TEST_F(SimInput, MouseListenersHearPhysicalChangesOnly) {
    std::vector<platform::user::MouseEvent> heard;
    platform::user::mouse().addListener([&](const platform::user::MouseEvent& e) { heard.push_back(e); });
    deliver(SimEvents::mouseMove(410, 290), {});
    // Moves the pointer by program. Had it been reported, there would be four events below instead
    // of the move, the press and the release.
    SetCursorPos(0, 0);  // not physical
    deliver(SimEvents::click(MouseButton::Right), {});
    ASSERT_EQ(heard.size(), 3u);
    // Listeners receive distances, not positions: the pointer stood at 400, 300, so moving to 410,
    // 290 gives 10 and -10.
    EXPECT_EQ(heard[0].dx, 10);
    EXPECT_EQ(heard[0].dy, -10);
    EXPECT_EQ(heard[1].button, static_cast<int>(MouseButton::Right));
    EXPECT_TRUE(heard[1].down);
    EXPECT_FALSE(heard[2].down);
}

TEST_F(SimInput, DeactivationTellsTheWindowItAndItsProgramLostTheForeground) {
    // The window hears of it first, frame and then activation, and the program as a whole last.
    std::vector<Seen> lost = deliver(SimEvents::deactivate(), {WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP});
    ASSERT_EQ(lost.size(), 3u);
    EXPECT_EQ(lost[0].message, static_cast<UINT>(WM_NCACTIVATE));
    EXPECT_EQ(lost[1].message, static_cast<UINT>(WM_ACTIVATE));
    EXPECT_EQ(LOWORD(lost[1].wParam), WA_INACTIVE);
    EXPECT_EQ(lost[2].message, static_cast<UINT>(WM_ACTIVATEAPP));
    EXPECT_EQ(lost[2].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

struct SystemCase {
    const char* name;
    SimEvents::Action action;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
void PrintTo(const SystemCase& c, std::ostream* out) { *out << c.name; }


class SimSystemNotices : public SimInput, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(SimSystemNotices, ArriveWithWindowsParameters) {
    const SystemCase& c = GetParam();
    // Needed for the row that delivers WM_CLOSE, which would otherwise go on to destroy the
    // window.
    answerWith(WM_CLOSE, 0);
    std::vector<Seen> got = deliver(c.action, {c.message});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, c.wParam);
    EXPECT_EQ(got[0].lParam, c.lParam);
}

// The monitor rows carry the requested power state in lParam: 2 for off, 1 for low power and -1
// for on.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimSystemNotices,
    ::testing::Values(SystemCase{"MonitorOff", SimEvents::monitorPower(2), WM_SYSCOMMAND, SC_MONITORPOWER, 2},
                      SystemCase{"MonitorLowPower", SimEvents::monitorPower(1), WM_SYSCOMMAND, SC_MONITORPOWER, 1},
                      SystemCase{"MonitorOn", SimEvents::monitorPower(-1), WM_SYSCOMMAND, SC_MONITORPOWER, -1},
                      SystemCase{"SuspendQuery", SimEvents::powerBroadcast(PBT_APMQUERYSUSPEND), WM_POWERBROADCAST,
                                 PBT_APMQUERYSUSPEND, 0},
                      SystemCase{"Suspend", SimEvents::powerBroadcast(PBT_APMSUSPEND), WM_POWERBROADCAST,
                                 PBT_APMSUSPEND, 0},
                      SystemCase{"StrayClose", SimEvents::strayClose(), WM_CLOSE, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimInput, ActionsWaitForTheirFrame) {
    // Scheduled out of order on purpose: the frame decides first, and the order of the calls
    // counts only between B and C, which share frame 2.
    sim.events.at(2, SimEvents::key('B'));
    sim.events.at(0, SimEvents::key('A'));
    sim.events.at(2, SimEvents::key('C'));
    drain();
    ASSERT_EQ(seen({WM_KEYDOWN}).size(), 1u);
    presentFrames(1);
    drain();
    // One frame presented is not enough for actions set for frame 2, so still only A has arrived.
    EXPECT_EQ(seen({WM_KEYDOWN}).size(), 1u);
    presentFrames(1);
    drain();
    std::vector<Seen> keys = seen({WM_KEYDOWN});
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(keys[1].wParam, static_cast<WPARAM>('B'));  // scheduling order within a frame
    EXPECT_EQ(keys[2].wParam, static_cast<WPARAM>('C'));
}

TEST_F(SimInput, InputWithNoWindowIsDropped) {
    DestroyWindow(window);
    sim.events.at(0, SimEvents::key('A'));
    sim.events.at(0, SimEvents::click());
    // The input is discarded when its time comes, not kept for a window that might be created
    // later.
    EXPECT_TRUE(drain().empty());
}

TEST_F(SimInput, OnlyTheMainThreadPumps) {
    const size_t before = sim.events.pumpCount();
    std::thread other([] {
        MSG m;
        // A peek on the main thread would gather host input; on this one it must leave the count
        // alone.
        PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
    });
    other.join();
    EXPECT_EQ(sim.events.pumpCount(), before);
}

TEST_F(UserTest, HostEventsArePumpedByTheThreadOfTheFirstWindowWhoeverPostedFirst) {
    std::thread early([] { PostMessageA(nullptr, WM_USER, 0, 0); });  // first to use the queues
    early.join();
    // Creating the first window is what makes this thread the one that pumps, although another
    // thread has already used the queues.
    makeWindow();
    const size_t before = sim.events.pumpCount();
    drain();
    EXPECT_GT(sim.events.pumpCount(), before);
}

namespace {
// A host whose real pointer is somewhere the machine has not heard of.
struct HostWithPointer : platform::HostEvents {
    void pump() override {}
    // Reports the position straight to the machine's pointer state and counts how often it was
    // asked.
    void refreshPointer() override {
        ++refreshes;
        platform::user::syncPointer(POINT{700, 20});
    }
    int refreshes = 0;
};
}  // namespace

TEST_F(UserTest, GetCursorPosLearnsWhereTheHostsPointerIsWithoutAMessage) {
    makeWindow();
    drain();
    clearSeen();
    HostWithPointer host;
    platform::HostEvents* original = sim.machine().host().events;
    // The host lives on this test's stack, so the original has to be put back before the test
    // ends. That happens before the drain below, which then pumps the sim's own events again.
    sim.machine().host().events = &host;
    POINT p{};
    EXPECT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 700);
    EXPECT_EQ(p.y, 20);
    // Joined within the same statement, so the count read next already includes anything this
    // thread caused. It stays at 1, from the main thread's call.
    std::thread([&] { GetCursorPos(&p); }).join();  // only the main thread asks the host
    EXPECT_EQ(host.refreshes, 1);
    sim.machine().host().events = original;
    EXPECT_TRUE(drain().empty());
    // The pointer changed place, but the window must not take that for movement by the user.
    EXPECT_TRUE(seen({WM_MOUSEMOVE, WM_SETCURSOR}).empty());
}

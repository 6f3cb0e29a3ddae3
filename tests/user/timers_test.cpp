// Window timers on the sim's virtual clock.
#include "user_fixture.h"

// Creating the window already sends messages to the recording procedure, so the constructor drains
// the queue and then clears the log. From there ticks() counts just the WM_TIMER messages that a
// test's own timers cause.
class Timers : public UserTest {
protected:
    Timers() {
        window = makeWindow();
        drain();
        clearSeen();
    }
    size_t ticks() const { return seen({WM_TIMER}).size(); }
    HWND window;
};

TEST_F(Timers, TickOnlyOnceTheirPeriodHasPassed) {
    ASSERT_NE(SetTimer(window, 4, 60, nullptr), 0u);
    sim.clock.advance(59);
    drain();
    EXPECT_EQ(ticks(), 0u);
    sim.clock.advance(1);
    drain();
    ASSERT_EQ(ticks(), 1u);
    EXPECT_EQ(seen({WM_TIMER})[0].wParam, 4u);
    EXPECT_EQ(seen({WM_TIMER})[0].window, window);
}

TEST_F(Timers, ALateTimerTicksOnceNotOncePerPeriodMissed) {
    SetTimer(window, 1, 50, nullptr);
    // A full 1000 ms is twenty periods of 50 ms, yet a single tick is expected: missed periods are
    // not queued up.
    sim.clock.advance(1000);
    drain();
    EXPECT_EQ(ticks(), 1u);
    // Its period starts again from the tick.
    sim.clock.advance(49);
    drain();
    EXPECT_EQ(ticks(), 1u);
    sim.clock.advance(1);
    drain();
    EXPECT_EQ(ticks(), 2u);
}

TEST_F(Timers, WaitForEveryPostedMessageAndThePaint) {
    SetTimer(window, 1, 50, nullptr);
    // The timer is already due before the post and the invalidation, so its last place in the
    // drained list comes from message priority and not from the order of events.
    sim.clock.advance(50);
    PostMessageA(window, WM_USER, 0, 0);
    InvalidateRect(window, nullptr, FALSE);
    std::vector<MSG> taken = drain();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(taken[1].message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(taken[2].message, static_cast<UINT>(WM_TIMER));
}

TEST_F(Timers, DueTimersComeOutLongestDueFirst) {
    SetTimer(window, 1, 50, nullptr);
    SetTimer(window, 2, 20, nullptr);
    SetTimer(window, 4, 60, nullptr);
    // At 60 ms timer 2 is 40 ms overdue, timer 1 is 10 ms overdue and timer 4 is just due. The
    // expected order 2, 1, 4 therefore differs from both the order of setting and the order of
    // ids.
    sim.clock.advance(60);
    std::vector<MSG> taken = drain();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].wParam, 2u);
    EXPECT_EQ(taken[1].wParam, 1u);
    EXPECT_EQ(taken[2].wParam, 4u);
}

TEST_F(Timers, PeekingWithoutRemovingLeavesTheTickPending) {
    SetTimer(window, 1, 50, nullptr);
    sim.clock.advance(50);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(drain().size(), 1u);
}

TEST_F(Timers, SettingAgainRestartsAndKillingStops) {
    SetTimer(window, 1, 50, nullptr);
    sim.clock.advance(40);
    // Setting the same id again at 40 ms moves the due time from 50 to 90, so nothing has ticked
    // when the clock has moved 80 ms.
    SetTimer(window, 1, 50, nullptr);
    sim.clock.advance(40);
    drain();
    EXPECT_EQ(ticks(), 0u);
    EXPECT_TRUE(KillTimer(window, 1));
    sim.clock.advance(100);
    drain();
    EXPECT_EQ(ticks(), 0u);
    EXPECT_FALSE(KillTimer(window, 1));
}

TEST_F(Timers, DieWithTheirWindow) {
    SetTimer(window, 1, 50, nullptr);
    DestroyWindow(window);
    sim.clock.advance(100);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(SetTimer(window, 1, 50, nullptr), 0u);
}

TEST_F(Timers, WrapWithTheTickCount) {
    // This is 16 ms before the 32-bit count wraps, so the due time is 34 on the wrapped clock:
    // after 30 ms it reads 14, after 20 more exactly 34.
    sim.clock.setNow(0xFFFFFFF0u);
    SetTimer(window, 1, 50, nullptr);
    sim.clock.advance(30);  // wrapped past zero, not yet due
    drain();
    EXPECT_EQ(ticks(), 0u);
    sim.clock.advance(20);
    drain();
    EXPECT_EQ(ticks(), 1u);
}

namespace {
int procTicks = 0;
void CALLBACK countTick(HWND, UINT, UINT_PTR, DWORD) { ++procTicks; }
}  // namespace

TEST_F(Timers, ATimerProcedureIsCalledInsteadOfTheWindow) {
    // The counter is a global that outlives a test, so it starts from zero here.
    procTicks = 0;
    UINT_PTR id = SetTimer(nullptr, 0, 10, countTick);
    EXPECT_NE(id, 0u);
    sim.clock.advance(10);
    drain();
    EXPECT_EQ(procTicks, 1);
    // A forged WM_TIMER naming a procedure is not a timer's and calls nothing.
    MSG forged{nullptr, WM_TIMER, 999, reinterpret_cast<LPARAM>(countTick)};
    DispatchMessageA(&forged);
    EXPECT_EQ(procTicks, 1);
}

TEST_F(Timers, GetMessageWaitsOnTheMachineClock) {
    SetTimer(window, 1, 200, nullptr);
    const uint32_t before = sim.clock.milliseconds();
    MSG m;
    // Nothing in the test moves the clock, so the wait itself has to bring it to the due time.
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_GE(sim.clock.milliseconds() - before, 200u);
}

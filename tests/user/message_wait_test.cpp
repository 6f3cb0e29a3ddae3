// MsgWaitForMultipleObjects: handles before messages, the wake mask, waking
// from other threads and from the host's input, timeouts on the machine's
// clock, and the calls it refuses.
#include <unistd.h>

#include <thread>

#include "user_fixture.h"

namespace {

using platform::sim::SimEvents;

// Every test built on this fixture starts with an empty queue and an unsignalled event, so
// whatever ends a wait was queued or signalled by the test itself.
class MessageWait : public UserTest {
protected:
    MessageWait() {
        window = makeWindow();
        drain();  // creation's own WM_PAINT and WM_SETCURSOR
        clearSeen();
    }
    ~MessageWait() override {
        if (event) CloseHandle(event);
    }
    HWND window;
    // Auto-reset and initially unsignalled. The initialiser runs before the constructor's body,
    // and the destructor closes the handle unless creation failed and left it null.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
};

// What is queued, and which wake mask it is waited for with.
struct QueuedCase {
    const char* name;
    UINT message;  // posted to the window; 0: nothing
    DWORD wakeMask;
    // The expected outcome: true when the message belongs to a kind in wakeMask.
    bool wakes;
};

class QueuedKind : public MessageWait, public ::testing::WithParamInterface<QueuedCase> {};

TEST_P(QueuedKind, WakesOnlyForTheKindsOfTheMask) {
    const QueuedCase& c = GetParam();
    if (c.message) PostMessageA(window, c.message, 0, 0);
    const DWORD before = GetTickCount();
    // The event is passed but never signalled here. With one handle, index 0 stands for the event
    // and WAIT_OBJECT_0 + 1 for a message, so the two causes can't be confused.
    const DWORD woken = MsgWaitForMultipleObjects(1, &event, FALSE, 40, c.wakeMask);
    EXPECT_EQ(woken, c.wakes ? WAIT_OBJECT_0 + 1 : static_cast<DWORD>(WAIT_TIMEOUT));
    // A wait that timed out has seen its time pass on the machine's clock.
    if (!c.wakes) {
        // Unsigned subtraction gives the right span even if the tick count wraps between the two
        // readings.
        EXPECT_GE(GetTickCount() - before, 40u);
    }
    // The message stays queued for the caller to take.
    MSG m;
    // This holds for the rows that time out too: a WM_KEYDOWN waited for with QS_MOUSE doesn't
    // wake the wait, yet is still there to be taken. Only the row with message 0 finds nothing.
    EXPECT_EQ(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) != 0, c.message != 0);
}

// The rows pair a message with a mask that covers it and with one that doesn't. QS_INPUT takes in
// keys and mouse but not posted messages, so WM_SYSKEYDOWN wakes it and WM_CLOSE does not.
INSTANTIATE_TEST_SUITE_P(
    Table, QueuedKind,
    ::testing::Values(QueuedCase{"KeyForKeys", WM_KEYDOWN, QS_KEY, true},
                      QueuedCase{"SystemKeyForInput", WM_SYSKEYDOWN, QS_INPUT, true},
                      QueuedCase{"KeyNotForTheMouse", WM_KEYDOWN, QS_MOUSE, false},
                      QueuedCase{"MoveForMoves", WM_MOUSEMOVE, QS_MOUSEMOVE, true},
                      QueuedCase{"MoveNotForButtons", WM_MOUSEMOVE, QS_MOUSEBUTTON, false},
                      QueuedCase{"ButtonForButtons", WM_RBUTTONDOWN, QS_MOUSEBUTTON, true},
                      QueuedCase{"OtherForPosted", WM_CLOSE, QS_POSTMESSAGE, true},
                      QueuedCase{"OtherNotForInput", WM_CLOSE, QS_INPUT, false},
                      QueuedCase{"AnythingForAll", WM_USER + 5, QS_ALLINPUT, true},
                      QueuedCase{"NothingQueued", 0, QS_ALLINPUT, false}),
    [](const ::testing::TestParamInfo<QueuedCase>& info) { return std::string(info.param.name); });

TEST_F(MessageWait, AQuitPaintOrDueTimerWakesAsTheirKinds) {
    PostQuitMessage(0);
    // With no handles the message result is WAIT_OBJECT_0 + 0. The zero timeout makes the call a
    // plain poll of the queue's state.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_POSTMESSAGE), WAIT_OBJECT_0);
    drain();
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_TIMER), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_PAINT), WAIT_OBJECT_0);
    drain();
    SetTimer(window, 7, 30, nullptr);
    const DWORD before = GetTickCount();
    // Nothing else is pending, so the wait itself has to notice the timer falling due; otherwise
    // it would never return.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_TIMER), WAIT_OBJECT_0);
    EXPECT_GE(GetTickCount() - before, 30u);
}

TEST_F(MessageWait, HandlesComeFirstLowestIndexFirstAndAreConsumed) {
    // Manual-reset and signalled from the start, unlike the fixture's event.
    HANDLE second = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    HANDLE both[2] = {event, second};
    SetEvent(event);
    // This key stays queued through all three waits. The last one depends on that, since by then
    // neither handle is signalled and the timeout is infinite.
    PostMessageA(window, WM_KEYDOWN, 'Q', 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    // The auto-reset event was taken; the manual one stays signalled.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    ResetEvent(second);
    // Two handles, so a message is reported as index 2.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 2);
    CloseHandle(second);
}

TEST_F(MessageWait, AnotherThreadsSignalOrPostWakesAnEndlessWait) {
    std::thread signaller([&] {
        ::usleep(20000);  // the wait below is under way by then
        SetEvent(event);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    // Joined before the next thread starts, because destroying a joinable std::thread ends the
    // program.
    signaller.join();

    std::thread poster([&] {
        ::usleep(20000);
        PostMessageA(window, WM_USER, 0, 0);
    });
    // The first wait consumed the auto-reset event, so only the post can end this one, and it
    // reports index 1 instead of 0.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
    poster.join();
    EXPECT_EQ(drain().size(), 1u);
}

TEST_F(MessageWait, TheHostsInputIsGatheredWhileItWaits) {
    // Scheduled for frame 0, so it is due at once, but nothing has gathered it yet. The endless
    // wait below returns only if it collects host input itself.
    sim.events.at(0, SimEvents::key('Q'));
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_KEY), WAIT_OBJECT_0 + 1);
    std::vector<MSG> taken = drain();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(taken[0].wParam, static_cast<WPARAM>('Q'));
}

struct RefusedCase {
    const char* name;
    DWORD count;
    BOOL waitAll;
    bool badHandle;
    DWORD error;
};

class RefusedWait : public MessageWait, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedWait, FailsAtOnceWithItsError) {
    const RefusedCase& c = GetParam();
    // Sized for the largest count in the table, so data() is readable for every row.
    std::vector<HANDLE> handles(MAXIMUM_WAIT_OBJECTS, event);
    if (c.badHandle) handles[0] = reinterpret_cast<HANDLE>(0x1234);
    // A message that matches the mask is already waiting, so a call that looked at the queue
    // before checking its arguments would report a wake instead of WAIT_FAILED.
    PostMessageA(window, WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(c.count, handles.data(), c.waitAll, INFINITE, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), c.error);
}

// MAXIMUM_WAIT_OBJECTS handles are one too many here, because the message queue takes up one of
// the places itself.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedWait,
    ::testing::Values(RefusedCase{"WaitForAll", 1, TRUE, false, ERROR_INVALID_PARAMETER},
                      RefusedCase{"TooManyHandles", MAXIMUM_WAIT_OBJECTS, FALSE, false, ERROR_INVALID_PARAMETER},
                      RefusedCase{"NotAHandle", 1, FALSE, true, ERROR_INVALID_HANDLE}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace

// Message queues: order of retrieval, threads, quitting, destroyed windows
// and the default window procedure.
#include <thread>

#include "user_fixture.h"

namespace {

// Reduces messages to their identifiers, in order, so that a whole sequence can be compared in one
// expectation.
std::vector<UINT> kinds(const std::vector<MSG>& messages) {
    std::vector<UINT> out;
    for (const MSG& m : messages) out.push_back(m.message);
    return out;
}

}  // namespace

// Starts each test with one window, an empty queue and an empty record of what the procedure saw,
// so that counts and sequences cover the test's own messages alone.
class Queue : public UserTest {
protected:
    Queue() {
        window = makeWindow();
        drain();  // creation's own WM_PAINT
        clearSeen();
    }
    HWND window;
};

TEST_F(Queue, PostedMessagesComeOutOldestFirstWithTheirParameters) {
    PostMessageA(window, WM_USER + 1, 10, 20);
    PostMessageA(window, WM_USER + 2, 30, 40);
    PostMessageA(nullptr, WM_USER + 3, 50, 60);  // a thread message
    MSG m;
    // A peek with PM_NOREMOVE shows the oldest message. The drain below must still return all
    // three, that one included.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);  // PM_NOREMOVE leaves it in place
    std::vector<MSG> taken = drain();
    ASSERT_EQ(kinds(taken), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
    EXPECT_EQ(taken[0].hwnd, window);
    EXPECT_EQ(taken[1].wParam, 30u);
    EXPECT_EQ(taken[1].lParam, 40);
    EXPECT_EQ(taken[2].hwnd, nullptr);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, FiltersSelectByWindowAndRange) {
    // Created without WS_VISIBLE, so it adds no paint of its own to the queue.
    HWND other = makeWindow(WS_POPUP);
    PostMessageA(window, WM_USER + 1, 0, 0);
    PostMessageA(other, WM_USER + 2, 0, 0);
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 1);
    MSG m;
    // The window filter passes over the older message for the first window without discarding it;
    // the last peek of this test finds it again.
    ASSERT_TRUE(PeekMessageA(&m, other, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    // Equal bounds select a single message, here the newest of the two that are left.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_SPACE));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
}

TEST_F(Queue, PostsFromAnotherThreadReachTheWindowsThread) {
    // The poster puts its loop index in wParam, so a lost, doubled or reordered message shows up
    // as a mismatch at its position.
    constexpr int count = 500;
    std::thread poster([&] {
        for (int i = 0; i < count; ++i) PostMessageA(window, WM_USER, i, 0);
    });
    std::vector<WPARAM> received;
    MSG m;
    // Polls while the poster is still running. The loop ends only when all 500 have arrived, and
    // only this thread touches received.
    while (received.size() < count)
        if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) received.push_back(m.wParam);
    poster.join();
    for (int i = 0; i < count; ++i) ASSERT_EQ(received[i], static_cast<WPARAM>(i));
}

TEST_F(Queue, AnotherThreadsQueueIsItsOwn) {
    // A thread's message stays in that thread's queue.
    std::thread other([] { PostMessageA(nullptr, WM_USER + 7, 0, 0); });
    // After the join the post has certainly been made, so an empty queue here means it went
    // elsewhere, not that it came late.
    other.join();
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, QuitComesAfterPendingMessagesAndBeforePaint) {
    PostMessageA(window, WM_USER + 1, 0, 0);
    // Posted between the two user messages, yet it must come out after both: quitting waits until
    // the posted messages are gone, wherever it was asked for.
    PostQuitMessage(3);
    InvalidateRect(window, nullptr, TRUE);
    PostMessageA(window, WM_USER + 2, 0, 0);
    // The drain stops at WM_QUIT, which leaves the pending paint for the second drain.
    std::vector<MSG> taken = drain();
    ASSERT_EQ(kinds(taken), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_QUIT}));
    EXPECT_EQ(taken.back().wParam, 3u);
    // Then the paint, once.
    EXPECT_EQ(kinds(drain()), (std::vector<UINT>{WM_PAINT}));
}

TEST_F(Queue, GetMessageReturnsFalseForQuit) {
    PostMessageA(window, WM_USER, 0, 0);
    PostQuitMessage(0);
    MSG m;
    EXPECT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    // The return value is zero for WM_QUIT, but the message is still filled in, as the next check
    // shows.
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(Queue, PaintIsDeliveredUntilTheWindowIsValidated) {
    // The canned answer keeps WM_PAINT from the default procedure, which would validate the window
    // and end the repetition.
    answerWith(WM_PAINT, 0);  // the procedure does not validate
    InvalidateRect(window, nullptr, FALSE);
    // The limit is needed: with the window never validated, an unlimited drain would go on
    // receiving paints.
    EXPECT_EQ(drain(3).size(), 3u);
    ValidateRect(window, nullptr);
    EXPECT_TRUE(drain().empty());
}

TEST_F(Queue, MessagesForADestroyedWindowAreDropped) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    PostMessageA(window, WM_CLOSE, 0, 0);
    PostMessageA(window, WM_USER, 0, 0);
    // Dispatching the first WM_CLOSE reaches the default procedure, which destroys the window
    // while two more messages for it are queued.
    drain();
    EXPECT_FALSE(IsWindow(window));
    // The first WM_CLOSE destroyed it: the rest never reached the procedure.
    EXPECT_EQ(seen({WM_CLOSE, WM_USER}).size(), 1u);
    EXPECT_EQ(seen({WM_DESTROY}).size(), 1u);
    // Posting to a destroyed window fails at the call instead of queueing something nobody can
    // receive.
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Queue, DestroyingAParentDestroysItsChildrenAfterIt) {
    HWND child = makeWindow(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, window);
    HWND grandchild = makeWindow(WS_CHILD | WS_VISIBLE, {0, 0, 5, 5}, child);
    // Forgets the messages of creating the two children, so the order recorded below comes from
    // the destruction alone.
    clearSeen();
    EXPECT_TRUE(DestroyWindow(window));
    // Each window hears WM_DESTROY before its own children do: 3 notices running from parent to
    // child to grandchild.
    std::vector<Seen> destroys = seen({WM_DESTROY});
    ASSERT_EQ(destroys.size(), 3u);
    EXPECT_EQ(destroys[0].window, window);
    EXPECT_EQ(destroys[1].window, child);
    EXPECT_EQ(destroys[2].window, grandchild);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    // The handle no longer names a window, so destroying it a second time reports failure.
    EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(Queue, SendMessageCallsTheProcedureAtOnce) {
    answerWith(WM_USER, 42);
    // The procedure's answer comes back as the return value, with no drain needed to deliver the
    // message.
    EXPECT_EQ(SendMessageA(window, WM_USER, 1, 2), 42);
    ASSERT_EQ(seen({WM_USER}).size(), 1u);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    // A handle that names no window gives 0 and no call to any procedure.
    EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0), 0);
}

// --- The default window procedure ------------------------------------------

struct DefaultCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    // Whether the window must be gone after the call; the result alone can't tell, since closing
    // also answers 0.
    bool destroys;
};
// GoogleTest finds this overload through the type's namespace and prints the row's name instead of
// its raw bytes.
void PrintTo(const DefaultCase& c, std::ostream* out) { *out << c.name; }


class DefaultProcedure : public UserTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultProcedure, AnswersAsWindowsDoes) {
    const DefaultCase& c = GetParam();
    // A new window for each row, because some rows destroy theirs.
    HWND window = makeWindow();
    EXPECT_EQ(DefWindowProcA(window, c.message, c.wParam, c.lParam), c.result);
    EXPECT_EQ(IsWindow(window) == FALSE, c.destroys);
}

// The closing rows enter one chain at different points: Alt+F4 becomes SC_CLOSE, that becomes
// WM_CLOSE, and that destroys the window. In the key rows, lParam 1 is the repeat count and bit 29
// says Alt was held; without that bit F4 does nothing.
INSTANTIATE_TEST_SUITE_P(
    Messages, DefaultProcedure,
    ::testing::Values(DefaultCase{"CloseDestroys", WM_CLOSE, 0, 0, 0, true},
                      DefaultCase{"SystemCloseBecomesClose", WM_SYSCOMMAND, SC_CLOSE, 0, 0, true},
                      DefaultCase{"AltF4BecomesSystemClose", WM_SYSKEYDOWN, VK_F4, 1 | (1 << 29), 0, true},
                      DefaultCase{"F4WithoutAltDoesNothing", WM_SYSKEYDOWN, VK_F4, 1, 0, false},
                      DefaultCase{"ScreenSaveDoesNothing", WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0, false},
                      DefaultCase{"MonitorPowerDoesNothing", WM_SYSCOMMAND, SC_MONITORPOWER, 2, 0, false},
                      DefaultCase{"SuspendQueryGranted", WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0, TRUE, false},
                      DefaultCase{"SuspendNoticeAnswered", WM_POWERBROADCAST, PBT_APMSUSPEND, 0, TRUE, false},
                      DefaultCase{"KeyDownIgnored", WM_KEYDOWN, 'A', 1, 0, false},
                      DefaultCase{"NonClientActivationAllowed", WM_NCACTIVATE, FALSE, 0, TRUE, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Creation and placement --------------------------------------------------

TEST_F(UserTest, CreatingAVisibleWindowActivatesItAndAsksForItsCursorOnce) {
    HWND window = makeWindow();
    EXPECT_EQ(GetForegroundWindow(), window);
    // Read before any drain, so both notices must have been sent during creation: first to the
    // program, then to the window.
    std::vector<Seen> activation = seen({WM_ACTIVATEAPP, WM_ACTIVATE});
    ASSERT_EQ(activation.size(), 2u);
    EXPECT_EQ(activation[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(LOWORD(activation[1].wParam), WA_ACTIVE);
    EXPECT_TRUE(seen({WM_SETCURSOR}).empty());  // not before the program looks at its queue
    drain();
    std::vector<Seen> cursor = seen({WM_SETCURSOR});
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_EQ(cursor[0].wParam, reinterpret_cast<WPARAM>(window));
    // The low word holds the hit-test result and the high word the mouse message that prompted the
    // question.
    EXPECT_EQ(cursor[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // A second drain without pointer movement must not ask again, so the count stays at 1.
    drain();
    EXPECT_EQ(seen({WM_SETCURSOR}).size(), 1u);
}

TEST_F(UserTest, HiddenWindowsAreNeitherPaintedNorAskedForACursor) {
    HWND window = makeWindow(WS_POPUP);
    drain();
    EXPECT_TRUE(seen({WM_SETCURSOR, WM_PAINT}).empty());
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    // ShowWindow returns the earlier visibility, not success: FALSE here because the window was
    // hidden, TRUE below when it is hidden again.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    drain();
    EXPECT_EQ(seen({WM_SETCURSOR}).size(), 1u);
    EXPECT_EQ(seen({WM_PAINT}).size(), 1u);
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(UserTest, CreationFailsClearly) {
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    // A child needs a real parent, and 0x999 names no window.
    EXPECT_EQ(makeWindow(WS_CHILD, {0, 0, 1, 1}, reinterpret_cast<HWND>(0x999)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // A procedure that answers WM_CREATE with -1 vetoes its window, so creation returns null.
    answerWith(WM_CREATE, -1);
    EXPECT_EQ(makeWindow(), nullptr);
}

TEST_F(UserTest, ClassesRegisterOnceByNameInAnyCase) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ScrClass";
    ATOM atom = RegisterClassExA(&wc);
    EXPECT_NE(atom, 0);
    // Differs from the registered name in case alone, which is enough to count as the same class.
    wc.lpszClassName = "SCRCLASS";
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    // The atom stands in for the name. The length checked below is 8, without the terminator, and
    // the spelling is that of the first registration.
    HWND byAtom = CreateWindowExA(0, MAKEINTRESOURCEA(atom), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                  nullptr);
    char name[16];
    EXPECT_EQ(GetClassNameA(byAtom, name, sizeof name), 8);
    EXPECT_STREQ(name, "ScrClass");
}

TEST_F(UserTest, WindowsMoveWithSetWindowPosKeepingWhatTheFlagsKeep) {
    HWND window = makeWindow(WS_POPUP | WS_VISIBLE, {10, 20, 110, 220});
    HWND child = makeWindow(WS_CHILD | WS_VISIBLE, {5, 5, 15, 15}, window);
    // SWP_NOSIZE makes the two zeros ignored, so the window keeps its 100 by 200.
    EXPECT_TRUE(SetWindowPos(window, nullptr, 300, 400, 0, 0, SWP_NOZORDER | SWP_NOSIZE));
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 400);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 200);
    GetWindowRect(child, &r);  // children move along
    // The child sits 5 units inside its parent, so its screen position becomes 300 + 5 and 400 +
    // 5.
    EXPECT_EQ(r.left, 305);
    EXPECT_EQ(r.top, 405);
    // Now the position is the ignored part: the corner stays at 300, 400, which puts the right
    // edge at 350 and the bottom at 460.
    EXPECT_TRUE(SetWindowPos(window, nullptr, 0, 0, 50, 60, SWP_NOZORDER | SWP_NOMOVE));
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.right, 350);
    EXPECT_EQ(r.bottom, 460);
}

TEST_F(UserTest, WindowTextIsTruncatedToTheBuffer) {
    HWND window = makeWindow();
    EXPECT_TRUE(SetWindowTextA(window, "SaverWindow"));
    // Room for five characters and the terminator. The returned length counts the characters only.
    char text[6];
    EXPECT_EQ(GetWindowTextA(window, text, sizeof text), 5);
    EXPECT_STREQ(text, "Saver");
    // The search ignores case in both class and title, and it matches the full text although the
    // copy above was cut short. A null class matches any class.
    EXPECT_EQ(FindWindowA("recorder", "saverwindow"), window);
    EXPECT_EQ(FindWindowA(nullptr, "Other"), nullptr);
}

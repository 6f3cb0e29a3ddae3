// The saver window's procedure on a window of its own class, driven message
// by message: the close request and the first WM_SETCURSOR.
#include <gtest/gtest.h>

#include <windows.h>

#include "kernel/process.h"
#include "graphics/display.h"
#include "graphics/software_cursor.h"
#include "shell/run_state.h"
#include "shell/saver_session.h"
#include "shell/saver_window.h"
#include "sim/sim_machine.h"
#include "support/saver_machine.h"

namespace {

class SaverWindowTest : public ::testing::Test {
protected:
    SaverMachine sim;
    HWND window = nullptr;

    void SetUp() override {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = SaverWindowProc;
        windowClass.hInstance = platform::programInstance();
        windowClass.lpszClassName = saverClassName;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        window = CreateWindowExA(WS_EX_TOOLWINDOW, saverClassName, saverWindowTitle, WS_POPUP | WS_VISIBLE, 0, 0,
                                 800, 600, nullptr, nullptr, platform::programInstance(), nullptr);
        ASSERT_NE(window, nullptr);
        runState.session = createSaverSession();
        runState.session->window = window;
        InitializeCriticalSection(&screenLock);  // as the session start-up leaves it
    }
    void TearDown() override {
        freeSaverSession(runState.session);
        runState.session = nullptr;
    }

    bool quitPosted() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            if (message.message == WM_QUIT) return true;
        return false;
    }
};

TEST_F(SaverWindowTest, ACloseRequestBeforeTheFirstSetCursorWaitsForTheNextOne) {
    runState.session->requestClose();
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(window));

    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_TRUE(windowReady);
    EXPECT_TRUE(IsWindow(window));  // the earlier request is not acted on by itself

    runState.session->requestClose();
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(quitPosted());
}

// Fills the back buffer with one colour and flips it to the screen.
void showColour(DWORD colour) {
    DDBLTFX fill{};
    fill.dwSize = sizeof(fill);
    fill.dwFillColor = colour;
    display.backBuffer->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill);
    display.primary->Flip(nullptr, 0);
}

// Until the first WM_SETCURSOR a paint brings the GDI surface (the first
// buffer of the flip chain, where the window paints) to the screen; once
// the window is ready, paints leave the screen as it is.
TEST_F(SaverWindowTest, APaintShowsTheGdiSurfaceOnlyBeforeTheWindowIsReady) {
    SendMessageA(window, WM_PAINT, 0, 0);  // no display yet: nothing to flip
    ASSERT_EQ(openDisplay(window, 800, 600, 32), 0);
    showColour(0xFF0000);
    ASSERT_EQ(sim.display.presentedCount, 1u);

    SendMessageA(window, WM_PAINT, 0, 0);
    ASSERT_EQ(sim.display.presentedCount, 2u);
    EXPECT_EQ(sim.display.frames.back().rgb(400, 300), (platform::sim::PixelRgb{0, 0, 0}));

    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    showColour(0x00FF00);  // the second buffer is on the screen again
    ASSERT_EQ(sim.display.presentedCount, 3u);
    SendMessageA(window, WM_PAINT, 0, 0);
    EXPECT_EQ(sim.display.presentedCount, 3u);
    closeDisplay();
}

TEST_F(SaverWindowTest, ACloseThatNoRequestAskedForIsSwallowed) {
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(runState.session->closing.load(), 0);
}

TEST_F(SaverWindowTest, RefusedSystemCommandsAnswerZero) {
    EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(runState.session->closing.load(), 0);
}

TEST_F(SaverWindowTest, ARequestCloseSetsClosingAndPostsOneClose) {
    runState.session->requestClose();
    EXPECT_EQ(runState.session->closing.load(), 1);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, 0);
}

}  // namespace

// What the desktop display asks the X server before it makes its window:
// whether a GPU can be reached, and whether a window manager would answer a
// full-screen request. Both on a private Xvfb.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "desktop/x11/x11_direct_rendering.h"
#include "desktop/x11/x11_window_manager.h"
#include "support/private_x_server.h"

namespace {

class X11ServerFacts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server_.running()) GTEST_SKIP() << "no Xvfb";
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        check_ = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }
    void nameCheckWindow(Window on, Window named) {
        XChangeProperty(display_, on, check_, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&named), 1);
    }
    // A window manager's EWMH sign: the root and the check window both name it.
    Window pretendWindowManager() {
        Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        nameCheckWindow(DefaultRootWindow(display_), window);
        nameCheckWindow(window, window);
        XSync(display_, False);
        return window;
    }

    testing_support::PrivateXServer server_;
    Display* display_ = nullptr;
    Atom check_ = None;
};

TEST_F(X11ServerFacts, AVirtualServerOffersNoDirectRendering) {
    EXPECT_FALSE(platform::desktop::serverOffersDirectRendering(display_));
}

TEST_F(X11ServerFacts, AWindowManagerIsSeenOnlyByItsLiveCheckWindow) {
    EXPECT_FALSE(platform::desktop::windowManagerRunning());  // a bare server

    Window window = pretendWindowManager();
    EXPECT_TRUE(platform::desktop::windowManagerRunning());

    // A window manager that has gone leaves the root naming a dead window.
    XDestroyWindow(display_, window);
    XSync(display_, False);
    EXPECT_FALSE(platform::desktop::windowManagerRunning());

    // The root naming a window that does not name itself.
    Window other = pretendWindowManager();
    Window stranger = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    nameCheckWindow(other, stranger);
    XSync(display_, False);
    EXPECT_FALSE(platform::desktop::windowManagerRunning());
}

}  // namespace

// X errors while the saver draws into a window another program gave: one
// about that window once it is gone marks it lost and goes no further (the
// handler before it, SDL's, would end the process), also after a batch of
// requests has put its own handler up and taken it down again; one about
// anything else goes on to the handler before. On a private Xvfb; each case
// in a process of its own, as the handler is the process's.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "desktop/x11/x11_given_window_errors.h"
#include "desktop/x11/x11_request_errors.h"
#include "support/private_x_server.h"

namespace {

using platform::desktop::catchGivenWindowErrors;
using platform::desktop::givenWindowRefused;
using platform::desktop::serverTakes;

int errorsBefore = 0;  // heard by the handler in place before, standing for SDL's
int handlerBefore(Display*, XErrorEvent*) {
    ++errorsBefore;
    return 0;
}

class GivenWindowErrors : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server_.running()) GTEST_SKIP() << "no Xvfb";
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        XSetErrorHandler(handlerBefore);
        errorsBefore = 0;
        given_ = makeWindow();
        catchGivenWindowErrors(given_);
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }
    Window makeWindow() {
        const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 64, 48, 0, 0, 0);
        XSync(display_, False);
        return window;
    }
    void destroy(Window window) {
        XDestroyWindow(display_, window);
        XSync(display_, False);
    }
    // What the presents send into a window: a clear (BadWindow once it is
    // gone) and a drawing (BadDrawable).
    void drawInto(Window window) {
        XClearWindow(display_, window);
        GC gc = XCreateGC(display_, DefaultRootWindow(display_), 0, nullptr);
        XFillRectangle(display_, window, gc, 0, 0, 8, 8);
        XFreeGC(display_, gc);
        XSync(display_, False);
    }

    testing_support::PrivateXServer server_;
    Display* display_ = nullptr;
    Window given_ = 0;
};

TEST_F(GivenWindowErrors, DrawingIntoTheGoneWindowMarksItLostAndGoesNoFurther) {
    drawInto(given_);
    EXPECT_FALSE(givenWindowRefused()) << "the window is still there";
    destroy(given_);
    drawInto(given_);
    EXPECT_TRUE(givenWindowRefused());
    EXPECT_EQ(errorsBefore, 0) << "an error about the gone window reached the handler before";
}

TEST_F(GivenWindowErrors, TheHandlerIsBackAfterABatchOfRequests) {
    const Window other = makeWindow();
    destroy(other);
    EXPECT_FALSE(serverTakes(display_, [&] { XClearWindow(display_, other); })) << "the batch saw no refusal";
    EXPECT_EQ(errorsBefore, 0) << "the batch's refusal went past its own handler";
    destroy(given_);
    drawInto(given_);
    EXPECT_TRUE(givenWindowRefused());
    EXPECT_EQ(errorsBefore, 0);
}

TEST_F(GivenWindowErrors, AnErrorAboutAnotherWindowGoesToTheHandlerBefore) {
    const Window other = makeWindow();
    destroy(other);
    XClearWindow(display_, other);
    XSync(display_, False);
    EXPECT_EQ(errorsBefore, 1);
    EXPECT_FALSE(givenWindowRefused());
}

}  // namespace

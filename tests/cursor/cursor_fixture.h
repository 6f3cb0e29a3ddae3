// A sim machine with the saver's display open on a foreground window, and
// the software cursor started on it, as the session sets them up (without
// the session): for the DirectInput mouse, the cursor's moves and drawing,
// and the mouse input thread.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "input/mouse_feed.h"
#include "support/saver_machine.h"

class CursorTest : public ::testing::Test {
protected:
    CursorTest();
    ~CursorTest() override;

    // openDisplay on the window, the cursor at the centre, screenLock,
    // startCursor with bitmap 131. False when a step failed.
    bool startAll();
    // stopCursor, screenLock deleted, closeDisplay.
    void stopAll();

    platform::input::MouseFeed& feed() { return platform::machine().service<platform::input::MouseFeed>(); }

    // Surface pixels through Lock, raw 32-bit values (X8R8G8B8).
    static uint32_t pixel(IDirectDrawSurface7* surface, int x, int y);
    static void fill(IDirectDrawSurface7* surface, uint32_t (*pattern)(int x, int y));

    SaverMachine sim;
    HWND window = nullptr;
    bool started = false;
};

// A picture no two nearby pixels share: what lies under the cursor shows.
uint32_t backgroundPattern(int x, int y);

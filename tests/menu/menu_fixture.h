// The menu controller on a sim machine, as the session sets it up (without
// the session): a saver window and session record, the settings' volume and
// wait time, screenLock for the cursor position the pointer operations read,
// and, for the drawing, the menu's pictures loaded from the test kit.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "menu/menu_controller.h"
#include "support/saver_machine.h"

class MenuTest : public ::testing::Test {
protected:
    MenuTest();
    ~MenuTest() override;

    // startMenu with these settings.
    void start(LONG volume = 8000, DWORD waitTime = 10);
    // The menu's pictures into C:\menu from the test kit; false on a failure.
    bool loadPictures();

    // The cursor put on a design point (the screen is 800 x 600).
    void pointAt(LONG x, LONG y);
    void press(LONG x, LONG y);
    void moveTo(LONG x, LONG y, bool held = false);
    void key(WPARAM key) { onKeyDown(key); }
    void tick(UINT_PTR timer, int count = 1);
    // Space, and the fade-in to its end.
    void open();

    MenuView view() { return currentMenuView(); }
    bool closeRequested() const;

    SaverMachine sim;
    HWND window = nullptr;
    bool picturesLoaded = false;
};

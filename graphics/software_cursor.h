// The software cursor drawn while the menu is shown, the mouse input thread
// that moves it, and the lock that serialises every drawing onto the display
// surfaces with the flip.
//
// Threads: startCursor, stopCursor, setCursorActive and drawCursor run on the
// main thread; moveCursor and the menu's pointer operations on the mouse
// input thread. screenLock guards the position, the save-under surface and
// every blit onto the display surfaces; the frame loop holds it from
// drawCursor through the flip, moveCursor for each move.
#pragma once

#include <windows.h>

#include <atomic>

#include "win/dinput.h"

struct SoftwareCursor {
    LONG x, y;                  // top-left corner of the picture, screen pixels
    LONG previousX, previousY;  // before the current step
    LONG width, height;         // of the picture, 16 x 16
    // Nothing is saved under the cursor before its first move: that move
    // neither erases nor saves, and the next frame repairs the picture.
    bool firstDraw = true;
    // Written by the input thread and by setCursorActive on the main thread,
    // read by the input thread: an atomic, as no lock is held for it.
    std::atomic<bool> buttonHeld;
    LPDIRECTDRAWSURFACE7 cursorSurface;  // the picture, black as its source colour key
    LPDIRECTDRAWSURFACE7 saveUnder;      // the screen under the cursor where it is now
    LPDIRECTDRAWSURFACE7 workSurface;    // twice the size, for overlapping moves
    LPDIRECTINPUTA directInput;
    LPDIRECTINPUTDEVICEA mouse;
    HANDLE stopEvent;
    HANDLE mouseEvent;
    HANDLE inputThread;
};

extern SoftwareCursor softwareCursor;

// Created by the session before startCursor, deleted after stopCursor.
extern CRITICAL_SECTION screenLock;

// Loads the cursor picture (bitmap `bitmapId`), makes the three surfaces,
// the mouse device (not acquired) and the input thread, and hands back the
// picture's size. Each failing step returns at once with its result; a
// thread that cannot be started leaves the saver without mouse input.
HRESULT startCursor(HINSTANCE instance, HWND window, int bitmapId, LONG* width, LONG* height);
// Ends the input thread (waiting for it) and releases everything startCursor
// made; before screenLock is deleted and the display closed.
void stopCursor();
// True acquires the mouse device and clears the button-held flag; false
// lets the device go. Without a device it does nothing.
void setCursorActive(bool on);
// Draws the cursor into the back buffer under screenLock, saving what lies
// under it first; true when both blits succeeded.
BOOL drawCursor(LPDIRECTDRAWSURFACE7 backBuffer, LONG x, LONG y, LONG width, LONG height);
// One relative step of the input thread (one of dx, dy is 0): moves the
// cursor, kept on the screen, and redraws it on the visible surface.
void moveCursor(bool buttonHeld, LONG dx, LONG dy);

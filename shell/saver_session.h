// The run-wide record of one screen-saver session, and the one way to end it.
#pragma once

#include <windows.h>

#include <atomic>

struct SaverSession {
    HWND window;           // the saver window; null until the start-up has set it up
    LONG moveThreshold;    // design units the pointer may move from startPoint, per axis
    POINT startPoint;      // screen pixels
    DWORD startTick;       // GetTickCount at the start
    // Set by the first requestClose, never cleared. Written by the main and
    // the mouse input thread, read by the window procedure.
    std::atomic<LONG> closing;

    // Sets closing and posts WM_CLOSE to the window; never waits, so the
    // teardown always runs on the main thread.
    void requestClose();
};

// Null when it cannot be allocated.
SaverSession* createSaverSession();
void freeSaverSession(SaverSession* session);

// The saver window: the one window of a session. Its procedure decides when
// the screen saver ends, and its close request takes the live devices down.
#pragma once

#include <windows.h>

constexpr char saverClassName[] = "ScrClass";
constexpr char saverWindowTitle[] = "SaverWindow";

// Set by the first WM_SETCURSOR and never cleared; until then WM_PAINT shows
// the GDI surface and WM_CLOSE is ignored.
extern bool windowReady;

LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

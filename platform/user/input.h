// Host input turned into the program's messages, as Windows delivers them.
//
// Contract: the hosts call these on the main thread, from their pump (see
// core/host/events.h). Input goes to the input window: the foreground window
// when it is the program's, else the program's topmost visible top-level
// window. With no such window, keys, clicks and commands are dropped (there
// is nobody to hear them) and the functions answer false; the pointer still
// moves.
#pragma once

#include "user/mouse_state.h"
#include "win/user.h"

namespace platform::user {

HWND inputWindow();

// WM_KEYDOWN with the virtual key; WM_SYSKEYDOWN for keys typed with Alt held
// (altHeld sets the context bit 29, as for Alt+F4) or for F10 alone.
bool postKeyDown(UINT virtualKey);
bool postSysKeyDown(UINT virtualKey, bool altHeld);

// Moves the pointer to a screen position: WM_SETCURSOR then WM_MOUSEMOVE
// (client coordinates) to the input window. A physical move is also reported
// to the mouse listeners.
void placePointer(POINT screen, bool physical = true);
// Puts the pointer where the host's real pointer already is, without a
// message: nothing moved, the machine only learns where it is.
void syncPointer(POINT screen);
// A physical button: with swapped buttons left and right trade messages.
bool pressButton(MouseButton button, bool down);

// The host's focus left the program: the foreground window hears its
// deactivation (WM_NCACTIVATE, WM_ACTIVATE WA_INACTIVE, WM_ACTIVATEAPP FALSE).
void loseFocus();

bool postSysCommand(WPARAM command, LPARAM lParam);
bool postPowerBroadcast(WPARAM event);
bool postToInputWindow(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::user

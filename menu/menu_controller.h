// The on-screen menu's state machine, as the session, the saver window and
// the frame loop reach it.
#pragma once

#include <windows.h>

struct FrameBuffer;

// What the user chose on the way out; read once while the program shuts down.
struct ExitActions {
    bool uninstallChosen;   // also set by the uninstall mode at start-up
    bool openWebSite;
    bool openSupportMail;
    bool openInfoMail;
};

// Zeroed at process start, like all run-wide state.
extern ExitActions exitActions;

// Window timers of the menu, all on the saver window.
constexpr UINT_PTR fadeInTimer = 1;
constexpr UINT_PTR fadeOutTimer = 2;
constexpr UINT_PTR logoTimer = 4;
constexpr UINT logoTimerPeriod = 60;  // ms

// Whether the menu is shown (fading in or out included). The menu controller
// joins here later; until then the menu never opens.
bool menuShown();
// Space, Esc and the arrows. The menu controller joins here later.
void onKeyDown(WPARAM key);
// Timers 1, 2 (fades) and 4 (logo). The menu controller joins here later.
void onTimer(UINT_PTR id);
// Fills the menu's start values from the settings (the menu controller joins
// there later) and starts the logo timer on the saver window.
void startMenu(HWND saverWindow);
// Blends the shown menu and the logo into the frame. The menu controller joins here later.
void drawMenuPictures(FrameBuffer* frame);
// Draws the menu's texts onto the back buffer. The menu controller joins here later.
void drawMenuText(HDC dc);

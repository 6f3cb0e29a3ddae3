// The on-screen menu's state machine, as the session, the saver window, the
// frame loop and the mouse input thread reach it.
//
// Threads: startMenu, onKeyDown, onTimer, drawMenuPictures and drawMenuText
// run on the main thread; onPointerPressed and onPointerMoved on the mouse
// input thread. Both write the menu's state; see menu_controller.cpp for how
// it is kept whole.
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
constexpr UINT fadeTimerPeriod = 50;  // ms
constexpr UINT logoTimerPeriod = 60;  // ms

// The wait text holds any wait time as "%i" formats it, sign included.
constexpr size_t waitTextSize = 12;

// What the menu shows now, as one frame draws it.
struct MenuView {
    bool shown;
    BYTE alpha;
    bool helpOpen, aboutOpen, authorsOpen;
    int mainHighlight, helpHighlight, aboutHighlight;
    LONG volumeKnob, waitKnob;
    char waitText[waitTextSize];
    int logoFrame;
};

// Whether the menu is shown, fading in or out included.
bool menuShown();
// Taken whole, under the menu's lock.
MenuView currentMenuView();
// Space, Esc and the arrows while shown; Space while hidden.
void onKeyDown(WPARAM key);
// Timers 1, 2 (fades) and 4 (logo).
void onTimer(UINT_PTR id);
// Takes the volume range from the sound streaming (startSound sets it), the
// slider widths, knob offsets and wait text from the settings, once the
// sound streaming runs with its volume applied, and starts the logo timer on
// the saver window.
void startMenu(HWND saverWindow);
// A press of the primary button at the cursor: sliders, panels, links and
// the uninstall button.
void onPointerPressed();
// After each cursor step: slider dragging while the button is held, and the
// highlights.
void onPointerMoved(bool buttonHeld);
// Blends the shown menu and, always, the logo into the frame.
void drawMenuPictures(FrameBuffer* frame);
// Draws the wait-time number onto the back buffer while the menu is shown
// and more than half faded in.
void drawMenuText(HDC dc);

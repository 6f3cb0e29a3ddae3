// Windows of the machine's other programs, which the program can find,
// enumerate, move and close but which run no code of the program.
//
// Contract: such a window has no thread; a message posted or sent to it is
// answered at once by the default window procedure, so WM_CLOSE makes it
// disappear. Created by the hosts (the sim host's scripts and its Display
// Properties control panel), on the main thread.
#pragma once

#include <string>

#include "win/user.h"

namespace platform::user {

// A visible top-level window of another program, made the foreground window.
HWND openForeignWindow(const std::string& className, const std::string& title, const RECT& rect);
// A visible child of a foreign window; rect relative to the parent.
HWND addForeignChild(HWND parent, const std::string& className, const std::string& title, const RECT& rect,
                     int controlId = 0);

// The Display Properties dialog on its screen-saver page: a top-level dialog
// titled "Display Properties" whose page holds the preview area of class
// "SSDemoParent".
HWND openDisplayPropertiesWindow(const RECT& rect);
// The placement Windows gives a newly opened Display Properties dialog.
constexpr RECT defaultDisplayPropertiesPlacement{200, 60, 606, 516};

}  // namespace platform::user

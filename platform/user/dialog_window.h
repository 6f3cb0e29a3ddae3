// The window procedure of the predefined dialog class "#32770": it hands
// every message to the dialog's DLGPROC first, as the system's dialog
// manager does.
#pragma once

#include "win/user.h"

namespace platform::user {

LRESULT CALLBACK dialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::user

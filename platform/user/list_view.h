// The list-view control ("SysListView32"), as far as another program's list
// view answers what is sent to it: its background and text background
// colours (see win/commctrl.h). Its painting is the default window
// procedure's.
//
// Contract: listViewProc is the procedure of a foreign window (see
// machine_windows.h); the colours live with the machine until the window is
// destroyed. Any thread may send to it.
#pragma once

#include "win/commctrl.h"
#include "win/user.h"

namespace platform::user {

LRESULT CALLBACK listViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A list view as the child of a foreign window; rect relative to the parent.
HWND addForeignListView(HWND parent, const RECT& rect);

}  // namespace platform::user

// The sim host's desktop shell: a "Progman" window whose "SysListView32"
// children are list views (see user/list_view.h) that record what reached
// them. A fresh machine has none, as on a machine with another shell.
//
//   sim.progman.open(2);   // two list views, in enumeration order
//   ... run ...
//   sim.progman.listViews[1].received  // LVM_SETBKCOLOR, ..., WM_PAINT
//
// Opened by the test on its own thread before the run; the records are read
// after it.
#pragma once

#include <deque>
#include <vector>

#include "win/user.h"

namespace platform::sim {

struct SimListView {
    struct Received {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool invalid;  // the window was invalidated and not yet painted when it arrived
    };
    HWND window = nullptr;
    std::vector<Received> received;  // every message, in order
    // Invalidated since its last paint.
    bool invalid() const;
    std::vector<UINT> messages() const;
};

class SimProgman {
public:
    // The Progman window with a "SHELLDLL_DefView" child that holds this
    // many list views (and one child of another class before them).
    HWND open(int listViewCount = 1);

    HWND window = nullptr;
    std::deque<SimListView> listViews;  // stable addresses: each window points at its record
};

}  // namespace platform::sim

/*
 * Builds the desktop shell's window tree and listens in on its list views. open ties each list
 * view to a record through the window's user data and replaces its window procedure; the new one
 * logs every message there and passes it on, so the list view still answers as usual.
 */
#include "sim/sim_progman.h"

#include "user/list_view.h"
#include "user/machine_windows.h"
#include "user/window_table.h"

namespace platform::sim {

namespace {

constexpr RECT desktopArea{0, 0, 800, 600};

// Notes the message in the list view's record, then lets the list view answer.
LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* record = reinterpret_cast<SimListView*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // The invalid state is sampled before the message is handled, since handling a WM_PAINT may
    // clear it.
    if (record) record->received.push_back({message, wParam, lParam, record->invalid()});
    return user::listViewProc(window, message, wParam, lParam);
}

}  // namespace

bool SimListView::invalid() const {
    auto w = user::windows().get(window);
    // A handle that the window table does not know counts as not invalid.
    return w && w->invalid;
}

std::vector<UINT> SimListView::messages() const {
    std::vector<UINT> out;
    for (const Received& r : received) out.push_back(r.message);
    return out;
}

HWND SimProgman::open(int listViewCount) {
    window = user::openForeignWindow("Progman", "Program Manager", desktopArea);
    HWND view = user::addForeignChild(window, "SHELLDLL_DefView", "", desktopArea);
    user::addForeignChild(view, "Static", "", RECT{0, 0, 10, 10});
    for (int i = 0; i < listViewCount; ++i) {
        SimListView& record = listViews.emplace_back();
        record.window = user::addForeignListView(view, desktopArea);
        // The record's address goes in before the procedure is swapped, so recordingProc finds it
        // from its first message on.
        SetWindowLongPtrA(record.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&record));
        SetWindowLongPtrA(record.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&recordingProc));
    }
    return window;
}

}  // namespace platform::sim

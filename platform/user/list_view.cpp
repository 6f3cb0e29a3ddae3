/*
 * Gives a foreign window the list view's colour messages and leaves everything else to
 * DefWindowProcA. addForeignListView puts listViewProc in place on a new child; from then on the
 * colour messages reach a store shared by the whole machine, keyed by window and guarded by its
 * own lock.
 */
#include "user/list_view.h"

#include <map>
#include <mutex>

#include "core/machine.h"
#include "user/machine_windows.h"

namespace platform::user {

namespace {

constexpr COLORREF windowColour = RGB(255, 255, 255);

struct ListViewColours {
    COLORREF background = windowColour;
    COLORREF textBackground = windowColour;
};

class ListViews : public MachineService {
public:
    LRESULT answer(HWND window, UINT message, LPARAM lParam) {
        std::lock_guard guard(lock_);
        // The first colour message creates the entry, so a colour asked for before it was set is
        // answered as white.
        ListViewColours& colours = views_[window];
        switch (message) {
            case LVM_SETBKCOLOR:
                colours.background = static_cast<COLORREF>(lParam);
                return TRUE;
            case LVM_SETTEXTBKCOLOR:
                colours.textBackground = static_cast<COLORREF>(lParam);
                return TRUE;
            case LVM_GETBKCOLOR:
                return colours.background;
            // Stands for LVM_GETTEXTBKCOLOR; a further message routed here by listViewProc needs
            // its own case.
            default:
                return colours.textBackground;
        }
    }
    void forget(HWND window) {
        std::lock_guard guard(lock_);
        views_.erase(window);
    }

private:
    std::mutex lock_;
    std::map<HWND, ListViewColours> views_;
};

}  // namespace

LRESULT CALLBACK listViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ListViews& views = machine().service<ListViews>();
    switch (message) {
        case LVM_SETBKCOLOR:
        case LVM_SETTEXTBKCOLOR:
        case LVM_GETBKCOLOR:
        case LVM_GETTEXTBKCOLOR:
            return views.answer(window, message, lParam);
        // Without this the entry would outlive its window, and a later window with the same handle
        // value would inherit the colours.
        case WM_NCDESTROY:
            views.forget(window);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND addForeignListView(HWND parent, const RECT& rect) {
    HWND view = addForeignChild(parent, WC_LISTVIEWA, "FolderView", rect, 1);
    if (view) SetWindowLongPtrA(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&listViewProc));
    return view;
}

}  // namespace platform::user

/*
 * Finds the dialog by what it contains: one enumeration walks the top-level windows, and for each
 * a second walks its descendants for the preview class. Results travel through a Search passed in
 * LPARAM, and returning FALSE stops a walk at its first match.
 */
#include "shell/display_properties.h"

#include <cstring>

namespace {

// The class of the preview area on the dialog's screen-saver page.
constexpr char previewClass[] = "SSDemoParent";

struct Search {
    HWND found;
};

BOOL CALLBACK checkDescendant(HWND window, LPARAM param) {
    // Zeroed so that a failed class query compares as an empty name and the walk goes on.
    char className[256] = {};
    GetClassNameA(window, className, sizeof(className));
    if (std::strcmp(className, previewClass) != 0) return TRUE;
    reinterpret_cast<Search*>(param)->found = window;
    return FALSE;
}

BOOL CALLBACK checkTopLevel(HWND window, LPARAM param) {
    // A separate Search, because the inner walk finds the preview child while the caller needs the
    // top-level window around it.
    Search descendants{nullptr};
    EnumChildWindows(window, checkDescendant, reinterpret_cast<LPARAM>(&descendants));
    if (!descendants.found) return TRUE;
    reinterpret_cast<Search*>(param)->found = window;
    return FALSE;
}

}  // namespace

HWND findDisplayProperties() {
    Search topLevel{nullptr};
    EnumWindows(checkTopLevel, reinterpret_cast<LPARAM>(&topLevel));
    return topLevel.found;
}

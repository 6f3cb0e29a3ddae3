// Message boxes are shown by the host; the platform only fills in what
// Windows would.
#include <string>

#include "core/machine.h"
#include "win/user.h"

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return platform::machine().host().dialogs->messageBox(caption ? caption : "Error", text ? text : "", type);
}

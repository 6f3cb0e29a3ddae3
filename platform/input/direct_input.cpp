// Answers as a machine whose DirectInput cannot be created; the mouse device joins here.
#include "win/dinput.h"

HRESULT WINAPI DirectInputCreateA(HINSTANCE, DWORD, LPVOID* directInput, LPUNKNOWN) {
    if (directInput) *directInput = nullptr;
    return E_NOTIMPL;
}

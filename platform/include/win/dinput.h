// DirectInput: the mouse device the saver's cursor reads.
//
// Contract: found through LoadLibraryA("DINPUT.DLL") and GetProcAddress, or
// called directly. Until the mouse device exists this answers as a DirectInput
// that cannot be created: E_NOTIMPL, with the out parameter cleared.
#pragma once

#include "win/com.h"
#include "win/types.h"

HRESULT WINAPI DirectInputCreateA(HINSTANCE instance, DWORD version, LPVOID* directInput, LPUNKNOWN outer);

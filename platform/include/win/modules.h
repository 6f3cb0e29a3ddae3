// Modules and the system's version.
//
// Contract: LoadLibraryA knows only the platform's own modules that the
// machine's DirectX installation lists ("DDRAW.DLL", "DINPUT.DLL"; names
// compared without case, a path before the name is ignored); it never loads a
// shared library. GetProcAddress looks an entry up by name in such a module
// and answers the address of the platform's own function, to be cast to the
// entry's documented type. Every successful LoadLibraryA needs one
// FreeLibrary. GetVersionExA reports the machine's configured Windows version.
#pragma once

#include "win/types.h"

HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
BOOL WINAPI FreeLibrary(HMODULE module);

typedef struct _OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
} OSVERSIONINFOA, *POSVERSIONINFOA, *LPOSVERSIONINFOA;
static_assert(sizeof(OSVERSIONINFOA) == 148);

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

// Fails (FALSE, ERROR_INVALID_PARAMETER) when dwOSVersionInfoSize is not 148.
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info);

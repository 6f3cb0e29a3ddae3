// The system shell: opening addresses with the user's default handler.
//
// Only web (http:, https:) and mail (mailto:) addresses are opened; anything
// else (files, programs, other schemes) fails with ERROR_NO_ASSOCIATION and
// is never handed to a program. Programs are started with CreateProcessA
// (win/kernel.h).
#pragma once

#include "win/types.h"

// --- ShellExecuteExA ---------------------------------------------------------

#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_CLASSNAME 0x00000001
#define SEE_MASK_CLASSKEY 0x00000003
#define SEE_MASK_IDLIST 0x00000004
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_DDEWAIT 0x00000100
#define SEE_MASK_DOENVSUBST 0x00000200
#define SEE_MASK_FLAG_NO_UI 0x00000400
#define SEE_MASK_NOASYNC 0x00000100

// hInstApp after a failure (values up to 32 mean failure).
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// 60 bytes on 32-bit Windows; larger here because it holds pointers.
typedef struct _SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess;
} SHELLEXECUTEINFOA, *LPSHELLEXECUTEINFOA;

// Verb null or "open"; lpFile the address. On success hInstApp is 33 and
// hProcess null (an address opens in an already running handler, so there is
// no process to hand back). Fails with ERROR_INVALID_PARAMETER for a wrong
// cbSize or a null file, ERROR_NO_ASSOCIATION for anything that is not an
// http, https or mailto address, or another verb.
BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* info);
// Returns a value above 32 on success, an SE_ERR_ code on failure.
HINSTANCE WINAPI ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               int showCommand);

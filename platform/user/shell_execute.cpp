// ShellExecuteExA: web and mail addresses only, handed to the host's shell.
// Files, programs and every other scheme are refused, so that nothing the
// program is given can start a program.
#include <cctype>
#include <cstring>
#include <string>

#include "core/machine.h"
#include "win/shell.h"
#include "win/user.h"

namespace {

constexpr ULONG_PTR shellSuccess = 33;  // any value above 32

bool startsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) != *prefix) return false;
    return true;
}

// http://, https:// or mailto: followed by something, with no control
// characters (an address is one line of printable text).
bool isOpenableAddress(const char* file) {
    size_t schemeLength = 0;
    if (startsWithNoCase(file, "http://")) schemeLength = 7;
    else if (startsWithNoCase(file, "https://")) schemeLength = 8;
    else if (startsWithNoCase(file, "mailto:")) schemeLength = 7;
    else return false;
    if (file[schemeLength] == '\0') return false;
    for (const char* c = file; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) return false;
    return true;
}

bool isOpenVerb(const char* verb) { return !verb || !*verb || (startsWithNoCase(verb, "open") && !verb[4]); }

BOOL fail(SHELLEXECUTEINFOA* info, DWORD error, ULONG_PTR code) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(code);
    SetLastError(error);
    return FALSE;
}

}  // namespace

BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* info) {
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hProcess = nullptr;
    if (!info->lpFile) return fail(info, ERROR_INVALID_PARAMETER, SE_ERR_FNF);
    if (!isOpenVerb(info->lpVerb) || !isOpenableAddress(info->lpFile))
        return fail(info, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
    if (!platform::machine().host().shell->openAddress(info->lpFile))
        return fail(info, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
    info->hInstApp = reinterpret_cast<HINSTANCE>(shellSuccess);
    return TRUE;
}

HINSTANCE WINAPI ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               int showCommand) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof(info);
    info.hwnd = window;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.nShow = showCommand;
    ShellExecuteExA(&info);
    return info.hInstApp;
}

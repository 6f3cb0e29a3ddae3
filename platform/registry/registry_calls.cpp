// The Reg* calls: thin entries into the machine's Registry service.
#include "registry/registry.h"

namespace {
// Looks the service up afresh on each call instead of keeping a reference, so every entry acts on
// what platform::machine() gives at that moment.
platform::Registry& registry() { return platform::machine().service<platform::Registry>(); }
}  // namespace

// The unnamed DWORD is ignored. Opening and creating share one operation; the false here is its
// create flag.
LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result) {
    return registry().open(key, subKey, desired, false, result, nullptr);
}

// This call has no access parameter, so it asks for MAXIMUM_ALLOWED, and it has no way to report
// whether the key was new.
LONG WINAPI RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
    return registry().open(key, subKey, MAXIMUM_ALLOWED, true, result, nullptr);
}

// The unnamed parameters, the security attributes among them, are accepted and have no effect.
LONG WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM desired, LPSECURITY_ATTRIBUTES,
                            PHKEY result, LPDWORD disposition) {
    return registry().open(key, subKey, desired, true, result, disposition);
}

LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    return registry().query(key, valueName, type, data, dataSize);
}

LONG WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    return registry().set(key, valueName, type, data, dataSize);
}

LONG WINAPI RegDeleteValueA(HKEY key, LPCSTR valueName) { return registry().deleteValue(key, valueName); }
LONG WINAPI RegDeleteKeyA(HKEY key, LPCSTR subKey) { return registry().deleteKey(key, subKey); }
LONG WINAPI RegCloseKey(HKEY key) { return registry().close(key); }

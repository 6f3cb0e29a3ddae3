/*
 * Reads and writes the saver's registry values through one helper, inSettingsKey, which opens the
 * key with just the access a caller names, runs the caller's lambda on it and closes it. The
 * lambda's answer becomes the caller's result. Nothing is kept between calls, so each one sees the
 * registry as it is then. The wait time is the exception: the system is asked first and the key
 * only serves as fallback.
 */
#include "system/settings.h"

#include <cstring>

#include "system/registry_text.h"

namespace {

// Opens the settings key; null when it cannot be opened with that access.
HKEY openSettingsKey(const char* key, REGSAM access) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, access, &opened) != ERROR_SUCCESS) return nullptr;
    return opened;
}

// Opens the settings key, runs `work` on it and closes it again. False
// when the key does not open with that access, else what `work` answers.
template <class Work>
bool inSettingsKey(const char* key, REGSAM access, Work&& work) {
    HKEY opened = openSettingsKey(key, access);
    if (!opened) return false;
    const bool done = work(opened);
    RegCloseKey(opened);
    return done;
}

// A 4-byte value into `value`; false, with `value` untouched, when missing
// or of another size.
bool queryDword(HKEY opened, const char* name, void* value) {
    // The detour through a local buffer keeps `value` untouched on failure: a longer value fails
    // the query, a 2-byte one passes it and fails the size check.
    BYTE data[sizeof(DWORD)];
    DWORD size = sizeof(data);
    if (RegQueryValueExA(opened, name, nullptr, nullptr, data, &size) != ERROR_SUCCESS) return false;
    if (size != sizeof(data)) return false;
    // Copies the bits, so a stored 0xFFFFFFFF arrives in a LONG as -1.
    std::memcpy(value, data, sizeof(data));
    return true;
}

bool setDword(HKEY opened, const char* name, DWORD value) {
    return RegSetValueExA(opened, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

// Copies at most size - 1 characters and always terminates.
void copyText(char* out, DWORD size, const char* text) {
    if (size == 0) return;
    std::strncpy(out, text, size - 1);
    // strncpy adds no terminator when the text fills its limit.
    out[size - 1] = '\0';
}

}  // namespace

bool readMediaPath(const char* key, char* mediaPath, DWORD size) {
    return inSettingsKey(key, KEY_QUERY_VALUE,
                         [&](HKEY opened) { return queryText(opened, "Media path", mediaPath, size); });
}

bool readWaitTime(const char* key, DWORD* waitTime) {
    // The system answers in seconds; whole minutes remain, so 600 gives 10 and 59 gives 0.
    if (SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, waitTime, 0)) {
        *waitTime /= 60;
        return true;
    }
    return inSettingsKey(key, KEY_QUERY_VALUE,
                         [&](HKEY opened) { return queryDword(opened, "Wait time", waitTime); });
}

bool readSettings(const char* key, DWORD* waitTime, LONG* soundVolume) {
    if (!readWaitTime(key, waitTime)) return false;
    return inSettingsKey(key, KEY_QUERY_VALUE,
                         [&](HKEY opened) { return queryDword(opened, "Sound volume", soundVolume); });
}

bool saveSettings(const char* key, LONG soundVolume, DWORD waitTime) {
    return inSettingsKey(key, KEY_SET_VALUE, [&](HKEY opened) {
        // The cast keeps the bits, so queryDword gets the same LONG back.
        return setDword(opened, "Sound volume", static_cast<DWORD>(soundVolume)) &&
               setDword(opened, "Wait time", waitTime);
    });
}

bool writeVersion(const char* key, const char* version) {
    return inSettingsKey(key, KEY_SET_VALUE, [&](HKEY opened) {
        // strlen leaves the terminator out: "2.1" goes in as 3 bytes, and queryText terminates it
        // on reading.
        return RegSetValueExA(opened, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                              static_cast<DWORD>(std::strlen(version))) == ERROR_SUCCESS;
    });
}

bool readVersion(const char* key, char* version, DWORD size) {
    if (size == 0) return false;
    // Emptied before the key is opened, since the lambda that sets "-1" does not run when the
    // opening fails.
    version[0] = '\0';
    return inSettingsKey(key, KEY_QUERY_VALUE, [&](HKEY opened) {
        if (queryText(opened, "Version", version, size)) return true;
        copyText(version, size, "-1");
        return false;
    });
}

bool deleteSettings(const char* key) {
    // "Version" stays, because uninstall reads it to tell a cut-off run from a finished one.
    return inSettingsKey(key, KEY_CREATE_SUB_KEY | KEY_SET_VALUE, [](HKEY opened) {
        RegDeleteValueA(opened, "Media path");
        RegDeleteValueA(opened, "Sound volume");
        RegDeleteValueA(opened, "Wait time");
        return true;
    });
}

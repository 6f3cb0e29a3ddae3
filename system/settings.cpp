#include "system/settings.h"

#include <cstring>

namespace {

// Opens the settings key; null when it cannot be opened with that access.
HKEY openSettingsKey(const char* key, REGSAM access) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, access, &opened) != ERROR_SUCCESS) return nullptr;
    return opened;
}

// A 4-byte value into `value`; false, with `value` untouched, when missing
// or of another size.
bool queryDword(HKEY opened, const char* name, void* value) {
    BYTE data[sizeof(DWORD)];
    DWORD size = sizeof(data);
    if (RegQueryValueExA(opened, name, nullptr, nullptr, data, &size) != ERROR_SUCCESS) return false;
    if (size != sizeof(data)) return false;
    std::memcpy(value, data, sizeof(data));
    return true;
}

bool setDword(HKEY opened, const char* name, DWORD value) {
    return RegSetValueExA(opened, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

// A text value into a buffer of `size` bytes, terminated whether or not the
// stored data carries its terminator; false when missing or too long.
bool queryText(HKEY opened, const char* name, char* text, DWORD size) {
    DWORD length = size;
    if (RegQueryValueExA(opened, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &length) != ERROR_SUCCESS)
        return false;
    if (length > 0 && text[length - 1] == '\0') return true;
    if (length >= size) return false;
    text[length] = '\0';
    return true;
}

// Copies at most size - 1 characters and always terminates.
void copyText(char* out, DWORD size, const char* text) {
    if (size == 0) return;
    std::strncpy(out, text, size - 1);
    out[size - 1] = '\0';
}

}  // namespace

bool readMediaPath(const char* key, char* mediaPath, DWORD size) {
    HKEY opened = openSettingsKey(key, KEY_QUERY_VALUE);
    if (!opened) return false;
    bool read = queryText(opened, "Media path", mediaPath, size);
    RegCloseKey(opened);
    return read;
}

bool readWaitTime(const char* key, DWORD* waitTime) {
    if (SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, waitTime, 0)) {
        *waitTime /= 60;
        return true;
    }
    HKEY opened = openSettingsKey(key, KEY_QUERY_VALUE);
    if (!opened) return false;
    bool read = queryDword(opened, "Wait time", waitTime);
    RegCloseKey(opened);
    return read;
}

bool readSettings(const char* key, DWORD* waitTime, LONG* soundVolume) {
    if (!readWaitTime(key, waitTime)) return false;
    HKEY opened = openSettingsKey(key, KEY_QUERY_VALUE);
    if (!opened) return false;
    bool read = queryDword(opened, "Sound volume", soundVolume);
    RegCloseKey(opened);
    return read;
}

bool saveSettings(const char* key, LONG soundVolume, DWORD waitTime) {
    HKEY opened = openSettingsKey(key, KEY_SET_VALUE);
    if (!opened) return false;
    bool saved = setDword(opened, "Sound volume", static_cast<DWORD>(soundVolume)) &&
                 setDword(opened, "Wait time", waitTime);
    RegCloseKey(opened);
    return saved;
}

bool writeVersion(const char* key, const char* version) {
    HKEY opened = openSettingsKey(key, KEY_SET_VALUE);
    if (!opened) return false;
    bool written = RegSetValueExA(opened, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                                  static_cast<DWORD>(std::strlen(version))) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return written;
}

bool readVersion(const char* key, char* version, DWORD size) {
    if (size == 0) return false;
    version[0] = '\0';
    HKEY opened = openSettingsKey(key, KEY_QUERY_VALUE);
    if (!opened) return false;
    bool read = queryText(opened, "Version", version, size);
    RegCloseKey(opened);
    if (!read) copyText(version, size, "-1");
    return read;
}

bool deleteSettings(const char* key) {
    HKEY opened = openSettingsKey(key, KEY_CREATE_SUB_KEY | KEY_SET_VALUE);
    if (!opened) return false;
    RegDeleteValueA(opened, "Media path");
    RegDeleteValueA(opened, "Sound volume");
    RegDeleteValueA(opened, "Wait time");
    RegCloseKey(opened);
    return true;
}

/*
 * Reads a registry value straight into the caller's buffer and terminates it there.
 */
#include "system/registry_text.h"

bool queryText(HKEY opened, const char* name, char* text, DWORD size) {
    DWORD length = size;
    if (RegQueryValueExA(opened, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &length) != ERROR_SUCCESS)
        return false;
    if (length > 0 && text[length - 1] == '\0') return true;
    // Unterminated data needs one spare byte: 12 bytes fail in a 12-byte buffer, 11 fit.
    if (length >= size) return false;
    text[length] = '\0';
    return true;
}

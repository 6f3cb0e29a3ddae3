#include "system/system_settings.h"

#include <cstdlib>
#include <cstring>

#include "system/installed_program.h"
#include "system/registry_text.h"

namespace {

constexpr char desktopKey[] = "Control Panel\\Desktop";
constexpr char coloursKey[] = "Control Panel\\Colors";
constexpr char defaultUserColoursKey[] = ".Default\\Control Panel\\Colors";
constexpr char defaultColourText[] = "0 128 128";
constexpr DWORD colourTextSize = 12;
constexpr int shortPathSize = MAX_PATH + 1;
constexpr int classNameSize = 32;
constexpr DWORD repaintDelay = 200;
constexpr UINT updateAndBroadcast = SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE;

// The colour key of the current user, else of the ".Default" user; null
// when neither opens.
HKEY openColoursKey() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, coloursKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) return key;
    if (RegOpenKeyExA(HKEY_USERS, defaultUserColoursKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) return key;
    return nullptr;
}

// The ordinary decimal conversion of the text up to `end`: leading digits,
// 0 if none.
long decimalUpTo(const char* text, const char* end) {
    char part[colourTextSize + 1] = {};
    std::memcpy(part, text, static_cast<size_t>(end - text));
    return std::strtol(part, nullptr, 10);
}

// Red, green and blue separated by single blanks. The scan stops at the end
// of the text, so the parts a short text lacks are empty and count as 0.
COLORREF parseColour(const char* text) {
    const char* end = text + std::strlen(text);
    const char* firstBlank = std::strchr(text, ' ');
    if (!firstBlank) firstBlank = end;
    const char* greenStart = firstBlank < end ? firstBlank + 1 : end;
    const char* secondBlank = std::strchr(greenStart, ' ');
    if (!secondBlank) secondBlank = end;
    const char* blueStart = secondBlank < end ? secondBlank + 1 : end;
    const long red = decimalUpTo(text, firstBlank);
    const long green = decimalUpTo(greenStart, secondBlank);
    const long blue = decimalUpTo(blueStart, end);
    return static_cast<COLORREF>((red & 255) + (green & 255) * 256 + (blue & 255) * 65536);
}

BOOL CALLBACK noteListView(HWND child, LPARAM found) {
    char className[classNameSize];
    if (GetClassNameA(child, className, sizeof(className)) && std::strcmp(className, "SysListView32") == 0)
        *reinterpret_cast<HWND*>(found) = child;
    return TRUE;
}

// Names the installed program in "system.ini" and hands the system the
// timeout and the flag with a broadcast; stops at the first failure.
void writeSaverEntry(UINT timeout) {
    char windowsFolder[windowsFolderSize];
    char programPath[programPathSize];
    char shortPath[shortPathSize];
    if (!GetWindowsDirectoryA(windowsFolder, sizeof(windowsFolder))) return;
    formInstalledProgramPath(windowsFolder, programPath, sizeof(programPath));
    if (!GetShortPathNameA(programPath, shortPath, sizeof(shortPath))) return;
    if (!WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", shortPath, "system.ini")) return;
    if (!SystemParametersInfoA(SPI_SETSCREENSAVETIMEOUT, timeout, nullptr, updateAndBroadcast)) return;
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, updateAndBroadcast);
}

}  // namespace

bool readWallpaper(char* wallpaper, int size) {
    if (size <= 0) return false;
    wallpaper[0] = '\0';
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, desktopKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    const bool read = queryText(key, "Wallpaper", wallpaper, static_cast<DWORD>(size));
    RegCloseKey(key);
    if (!read) wallpaper[0] = '\0';
    return read;
}

COLORREF readDesktopColor() {
    char text[colourTextSize] = {};
    std::strcpy(text, defaultColourText);
    if (HKEY key = openColoursKey()) {
        if (!queryText(key, "Background", text, sizeof(text))) std::strcpy(text, defaultColourText);
        RegCloseKey(key);
    }
    return parseColour(text);
}

void registerAsSystemSaver(DWORD waitTime) {
    const UINT timeout = waitTime * 60;
    writeSaverEntry(timeout);
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_UPDATEINIFILE);
    SystemParametersInfoA(SPI_SETSCREENSAVETIMEOUT, timeout, nullptr, SPIF_UPDATEINIFILE);
}

void clearSystemSaverEntry() { WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", nullptr, "system.ini"); }

HWND findDesktopListView() {
    HWND progman = FindWindowA("Progman", nullptr);
    if (!progman) return nullptr;
    HWND found = nullptr;
    EnumChildWindows(progman, noteListView, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The wait lets the desktop settle once the saver's window has gone; the
// icon view is looked for after it, so one that appears meanwhile is found.
void repaintDesktopIcons(COLORREF desktopColor) {
    Sleep(repaintDelay);
    HWND view = findDesktopListView();
    if (!view) return;
    SendMessageA(view, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(desktopColor));
    SendMessageA(view, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(desktopColor));
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view);
}

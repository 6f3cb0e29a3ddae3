#include "system/uninstall.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "resources/product.h"
#include "system/installed_program.h"
#include "system/registry_text.h"
#include "system/settings.h"
#include "system/system_settings.h"

namespace {

constexpr char shellFoldersKey[] = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char runOnceKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr int pathSize = MAX_PATH + 1;
constexpr int levelsRemoved = 3;

// The Start menu's "Programs" folder of the current user; false when it
// cannot be read.
bool readProgramsFolder(char* folder, DWORD size) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, shellFoldersKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    const bool read = queryText(key, "Programs", folder, size);
    RegCloseKey(key);
    return read;
}

void deleteFilesIn(const char* folder) {
    char pattern[pathSize];
    std::snprintf(pattern, sizeof(pattern), "%s\\*.*", folder);
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern, &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        char file[pathSize];
        std::snprintf(file, sizeof(file), "%s\\%s", folder, entry.cFileName);
        DeleteFileA(file);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

// Ignoring case, as Windows compares paths.
bool endsWithNoCase(const char* text, const char* end) {
    const size_t length = std::strlen(text);
    const size_t endLength = std::strlen(end);
    if (length < endLength) return false;
    for (size_t i = 0; i < endLength; ++i)
        if (std::tolower(static_cast<unsigned char>(text[length - endLength + i])) !=
            std::tolower(static_cast<unsigned char>(end[i])))
            return false;
    return true;
}

// The installed program file goes at the next logon: a run-once value, when
// the file is there and the run-once key opens or can be created.
void registerProgramDeletion(const char* windowsFolder) {
    char programPath[programPathSize];
    char shortPath[MAX_PATH];
    formInstalledProgramPath(windowsFolder, programPath, sizeof(programPath));
    if (!GetShortPathNameA(programPath, shortPath, sizeof(shortPath))) return;
    char command[pathSize + 16];
    char valueName[pathSize];
    std::snprintf(command, sizeof(command), "command /c del %s", shortPath);
    std::snprintf(valueName, sizeof(valueName), "Del %s.scr", product::name);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, runOnceKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS &&
        RegCreateKeyA(HKEY_CURRENT_USER, runOnceKey, &key) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                   static_cast<DWORD>(std::strlen(command) + 1));
    RegCloseKey(key);
}

}  // namespace

// The product's own folder ends in "\" and its own folder's path, in any case.
bool isProductFolder(const char* folder) {
    const size_t length = std::strlen(folder);
    const size_t own = std::strlen(product::ownFolder);
    return length > own && folder[length - own - 1] == '\\' && endsWithNoCase(folder, product::ownFolder);
}

void clearFolder(const char* folder) {
    // The media path is a registry text anyone can change: only the
    // product's own folder is ever cleared.
    if (!isProductFolder(folder)) return;
    deleteFilesIn(folder);
    if (!SetCurrentDirectoryA(folder)) return;
    for (int level = 0; level < levelsRemoved; ++level) {
        char left[MAX_PATH];
        GetCurrentDirectoryA(sizeof(left), left);
        SetCurrentDirectoryA("..");
        RemoveDirectoryA(left);
    }
}

void scheduleProgramDeletion(const char* settingsKey) {
    clearSystemSaverEntry();
    char windowsFolder[windowsFolderSize];
    if (!GetWindowsDirectoryA(windowsFolder, sizeof(windowsFolder))) return;
    registerProgramDeletion(windowsFolder);
    writeVersion(settingsKey, "-1");
}

void removeUninstallEntry(const char* productName) {
    char entryKey[pathSize];
    std::snprintf(entryKey, sizeof(entryKey), "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s",
                  productName);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, entryKey, 0, KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, "DisplayName");
    RegDeleteValueA(key, "UninstallString");
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, entryKey);
}

namespace {

// The product's folder in the Start menu's "Programs" folder; false when that
// cannot be read or the path would not fit (cut at the buffer's end it would
// name another folder).
bool formStartMenuFolder(char* startMenu, size_t size) {
    char programs[pathSize];
    if (!readProgramsFolder(programs, MAX_PATH)) return false;
    const int length = std::snprintf(startMenu, size, "%s\\Lirapix\\Screen Savers\\%s", programs, product::name);
    return length >= 0 && size_t(length) < size;
}

bool startMenuFolderLeft() {
    char startMenu[pathSize];
    if (!formStartMenuFolder(startMenu, sizeof(startMenu))) return false;
    const DWORD attributes = GetFileAttributesA(startMenu);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool uninstallEntryLeft() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, product::uninstallKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The media path goes first of the settings, so a run killed after that can
// only be told by what it left: "Version" not yet "-1", or, the mark being
// written before the uninstall entry goes, that entry (or the Start-menu
// folder) still there. A machine never installed (no settings key) or fully
// uninstalled has nothing left to do.
bool leftUnfinished(const char* settingsKey) {
    char version[versionSize];
    if (!readVersion(settingsKey, version, sizeof(version))) return false;
    if (std::strcmp(version, "-1") != 0) return true;
    return uninstallEntryLeft() || startMenuFolderLeft();
}

// Every step after the media folder's; none of them needs the media path.
void removeTheRest(const char* settingsKey) {
    deleteSettings(settingsKey);
    char startMenu[pathSize];
    if (formStartMenuFolder(startMenu, sizeof(startMenu))) clearFolder(startMenu);
    scheduleProgramDeletion(settingsKey);
    removeUninstallEntry(product::name);
}

}  // namespace

void uninstall() {
    char settingsKey[pathSize];
    std::snprintf(settingsKey, sizeof(settingsKey), "%s%s", product::settingsRoot, product::name);
    char mediaFolder[mediaPathSize];
    if (!readMediaPath(settingsKey, mediaFolder, sizeof(mediaFolder))) {
        if (leftUnfinished(settingsKey)) removeTheRest(settingsKey);
        return;
    }
    clearFolder(mediaFolder);
    removeTheRest(settingsKey);
}

// The platform's own modules, found by LoadLibraryA, and the system version.
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>

#include "modules/directx_installation.h"
#include "win/ddraw.h"
#include "win/dinput.h"

namespace {

// GetProcAddress answers every entry as a FARPROC; going through void (*)()
// is the one cast between function types that claims nothing about either.
template <class Function>
FARPROC entryAddress(Function* function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

// `installed` names a flag member rather than holding its value, so the table can stay constant
// while each lookup reads the machine's present configuration.
struct ModuleEntry {
    const char* name;
    FARPROC address;
    bool platform::DirectXInstallation::*installed;
};

struct ModuleInfo {
    const char* fileName;
    bool platform::DirectXInstallation::*installed;
    // A module with one entry leaves the second slot zeroed, so loops must stop at entryCount;
    // strcmp would otherwise be given a null name.
    ModuleEntry entries[2];
    int entryCount;
};

// An element's address serves as its HMODULE and its index selects its load count, so elements
// must neither move nor be copied to make handles.
const ModuleInfo moduleTable[] = {
    {"DDRAW.DLL",
     &platform::DirectXInstallation::hasDirectDrawModule,
     {{"DirectDrawCreate", entryAddress(&DirectDrawCreate),
       &platform::DirectXInstallation::hasDirectDrawCreate},
      {"DirectDrawCreateEx", entryAddress(&DirectDrawCreateEx),
       &platform::DirectXInstallation::hasDirectDrawCreateEx}},
     2},
    {"DINPUT.DLL",
     &platform::DirectXInstallation::hasDirectInputModule,
     {{"DirectInputCreateA", entryAddress(&DirectInputCreateA),
       &platform::DirectXInstallation::hasDirectInputCreate}},
     1},
};

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// plain char can hold.
bool sameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    // The loop ends where either string ends, so they match only if both end here: "DDRAW" against
    // "DDRAW.DLL" compares the terminator with '.' and fails.
    return *a == *b;
}

// "C:\WINDOWS\SYSTEM\ddraw" and "ddraw.dll" both name DDRAW.DLL.
std::string moduleFileName(const char* path) {
    const char* name = path;
    // Each separator moves the start on, so the last one wins. A path ending in a separator leaves
    // an empty name, which turns into ".DLL" and matches no module.
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    std::string file = name;
    if (file.find('.') == std::string::npos) file += ".DLL";
    return file;
}

// Load counts per module: a module stays loaded until its last FreeLibrary.
struct LoadedModules : platform::MachineService {
    std::mutex lock;
    // Indexed like moduleTable, and sized from it so that a new module gets its count without a
    // change here.
    int counts[std::size(moduleTable)] = {};
};

// Compares addresses and does not dereference the handle, so null or a foreign handle simply gives
// nullptr.
const ModuleInfo* moduleOf(HMODULE module) {
    for (const ModuleInfo& info : moduleTable)
        if (reinterpret_cast<HMODULE>(const_cast<ModuleInfo*>(&info)) == module) return &info;
    return nullptr;
}

}  // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string file = moduleFileName(fileName);
    const platform::DirectXInstallation& installed = platform::machine().service<platform::DirectXInstallation>();
    for (size_t i = 0; i < std::size(moduleTable); ++i) {
        const ModuleInfo& info = moduleTable[i];
        // A module whose flag is off is passed over just like an unknown name, and ends in
        // ERROR_MOD_NOT_FOUND.
        if (!sameName(file.c_str(), info.fileName) || !(installed.*info.installed)) continue;
        LoadedModules& loaded = platform::machine().service<LoadedModules>();
        std::lock_guard<std::mutex> guard(loaded.lock);
        ++loaded.counts[i];
        // Repeated loads of one module answer the same handle; only the count tells them apart.
        return reinterpret_cast<HMODULE>(const_cast<ModuleInfo*>(&info));
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
    const ModuleInfo* info = moduleOf(module);
    if (!info) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Entries by ordinal are not offered.
    if (!procName || IS_INTRESOURCE(procName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    const platform::DirectXInstallation& installed = platform::machine().service<platform::DirectXInstallation>();
    for (int i = 0; i < info->entryCount; ++i) {
        const ModuleEntry& entry = info->entries[i];
        // Entry names compare with case, unlike module names: "directdrawcreate" is not found. An
        // entry whose flag is off counts as missing, even though its address is in the table.
        if (std::strcmp(entry.name, procName) == 0 && installed.*entry.installed) return entry.address;
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    const ModuleInfo* info = moduleOf(module);
    if (!info) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    LoadedModules& loaded = platform::machine().service<LoadedModules>();
    std::lock_guard<std::mutex> guard(loaded.lock);
    // moduleOf answers only elements of moduleTable, so the pointer difference is a valid index
    // into counts.
    int& count = loaded.counts[info - moduleTable];
    // Refusing at zero keeps the count from going negative: after one load, the second FreeLibrary
    // fails with ERROR_INVALID_HANDLE.
    if (count == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    --count;
    return TRUE;
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
    // The caller must fill in the size beforehand. It has to match exactly, so the longer extended
    // structure is refused, with nothing written to it.
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const platform::DirectXInstallation& installed = platform::machine().service<platform::DirectXInstallation>();
    if (installed.versionQueryFails) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->dwMajorVersion = installed.majorVersion;
    info->dwMinorVersion = installed.minorVersion;
    info->dwBuildNumber = installed.buildNumber;
    info->dwPlatformId = installed.platformId;
    std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
    // strncpy adds no terminator when it cuts; the zeroed array and the byte held back supply one.
    std::strncpy(info->szCSDVersion, installed.servicePack.c_str(), sizeof(info->szCSDVersion) - 1);
    return TRUE;
}

namespace platform {

// The name is compared as given, without moduleFileName's help: "ddraw.dll" finds the count,
// "ddraw" answers 0 like any unknown module.
int loadedModuleCount(const char* fileName) {
    LoadedModules& loaded = machine().service<LoadedModules>();
    std::lock_guard<std::mutex> guard(loaded.lock);
    for (size_t i = 0; i < std::size(moduleTable); ++i)
        if (sameName(fileName, moduleTable[i].fileName)) return loaded.counts[i];
    return 0;
}

}  // namespace platform

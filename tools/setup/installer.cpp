#include "installer.h"

#include <windows.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "kernel/drive.h"
#include "resources/product.h"

namespace setup {

namespace {

namespace fs = std::filesystem;

using product::mediaFolder;
using product::programPath;
using product::settingsKey;
using product::uninstallKey;
using product::version;
constexpr const char* productName = product::name;
constexpr char shellFoldersKey[] = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char runOnceKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr char defaultPrograms[] = "C:\\WINDOWS\\Start Menu\\Programs";
// -6 dB: the demo track, mastered to peak at -1 dBFS, plays at about -19
// LUFS, and the slider keeps 6 dB for turning it up.
constexpr DWORD soundVolume = 9400;
constexpr DWORD waitMinutes = 5;

std::string errorText(DWORD code) { return "error " + std::to_string(code); }

bool hostPathOf(const std::string& windowsPath, std::string& hostPath, std::string& error) {
    if (platform::machine().service<platform::Drive>().toHostPath(windowsPath, hostPath)) return true;
    error = "cannot place " + windowsPath + " on the machine's drive C:";
    return false;
}

// Creates the folder and every missing one above it.
bool createFolders(const std::string& windowsPath, std::string& error) {
    for (size_t at = windowsPath.find('\\', 3);; at = windowsPath.find('\\', at + 1)) {
        const std::string part = windowsPath.substr(0, at);
        if (!CreateDirectoryA(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            error = "cannot create the folder " + part + " (" + errorText(GetLastError()) + ")";
            return false;
        }
        if (at == std::string::npos) return true;
    }
}

// A file copied next to its place under a temporary name, and moved there
// only once every file of the install has been copied: a full disk or any
// other failure on the way leaves the machine as it was.
struct StagedFile {
    std::string temporary;
    std::string target;
};

class Staging {
public:
    ~Staging() {
        std::error_code ignored;
        for (const StagedFile& file : files_) fs::remove(file.temporary, ignored);
    }

    bool copy(const std::string& from, const std::string& to, fs::perms permissions, std::string& error) {
        StagedFile file{to + ".setup-new", to};
        std::error_code failure;
        // A link left at the staging name goes as a link: the copy never
        // writes through it. A link among the sources is copied as the file
        // it leads to, never as a link.
        if (fs::is_symlink(file.temporary, failure)) fs::remove(file.temporary, failure);
        failure.clear();
        fs::copy_file(from, file.temporary, fs::copy_options::overwrite_existing, failure);
        if (!failure) fs::permissions(file.temporary, permissions, failure);
        if (failure) {
            std::error_code ignored;
            fs::remove(file.temporary, ignored);
            error = "cannot copy " + from + " to " + to + " (" + failure.message() + ")";
            return false;
        }
        files_.push_back(file);
        return true;
    }

    // Renames within one folder: a running copy of the old program is
    // replaced, not overwritten in place.
    bool commit(std::string& error) {
        for (const StagedFile& file : files_) {
            std::error_code failure;
            fs::rename(file.temporary, file.target, failure);
            if (failure) {
                error = "cannot put " + file.target + " in place (" + failure.message() + ")";
                return false;
            }
        }
        files_.clear();
        return true;
    }

private:
    std::vector<StagedFile> files_;
};

class Key {
public:
    Key(HKEY hive, const char* path, std::string& error) {
        const LONG result = RegCreateKeyExA(hive, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                            &key_, nullptr);
        if (result == ERROR_SUCCESS) return;
        key_ = nullptr;
        error = std::string("cannot open the registry key ") + path + " (" +
                (result == ERROR_BADDB ? std::string("the machine's registry is damaged") : errorText(result)) + ")";
    }
    ~Key() {
        if (key_) RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    explicit operator bool() const { return key_ != nullptr; }

    bool setText(const char* name, const std::string& text, std::string& error) {
        return set(name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1), error);
    }
    bool setNumber(const char* name, DWORD number, std::string& error) {
        return set(name, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number, error);
    }
    bool readText(const char* name, std::string& text) {
        char buffer[MAX_PATH + 1] = {};
        DWORD size = MAX_PATH, type = 0;
        if (RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            return false;
        text.assign(buffer, strnlen(buffer, size));
        return !text.empty();
    }
    void remove(const char* name) { RegDeleteValueA(key_, name); }

private:
    bool set(const char* name, DWORD type, const BYTE* data, DWORD size, std::string& error) {
        const LONG result = RegSetValueExA(key_, name, 0, type, data, size);
        if (result == ERROR_SUCCESS) return true;
        error = std::string("cannot write the registry value \"") + name + "\" (" + errorText(result) + ")";
        return false;
    }
    HKEY key_ = nullptr;
};

bool stageProgram(const std::string& programHostPath, Staging& staging, std::string& error) {
    std::string target;
    return hostPathOf(programPath, target, error) &&
           staging.copy(programHostPath, target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                     fs::perms::others_read | fs::perms::others_exec,
                        error);
}

// A run ended by force leaves a media file under its playing name (".avi",
// ".wav"); left beside the new stored file it would keep the old media
// playing.
void removePlayingLeftovers(const std::string& storedName) {
    const size_t dot = storedName.rfind('.');
    if (dot == std::string::npos) return;
    for (const char* extension : {".avi", ".wav"}) {
        const std::string leftover = std::string(mediaFolder) + "\\" + storedName.substr(0, dot) + extension;
        DeleteFileA(leftover.c_str());
    }
}

bool stageMedia(const std::string& mediaHostFolder, Staging& staging, std::string& error) {
    if (!createFolders(mediaFolder, error)) return false;
    std::vector<fs::path> files;
    std::error_code failure;
    // is_regular_file() follows links: a link to a file counts as that file;
    // one to a folder, or to nothing, is left out like a folder.
    for (const auto& entry : fs::directory_iterator(mediaHostFolder, failure))
        if (entry.is_regular_file()) files.push_back(entry.path());
    if (failure || files.empty()) {
        error = "the media folder " + mediaHostFolder + " holds no files";
        return false;
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string target;
        if (!hostPathOf(std::string(mediaFolder) + "\\" + file.filename().string(), target, error) ||
            !staging.copy(file.string(), target, fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::group_read | fs::perms::others_read,
                          error))
            return false;
    }
    return true;
}

// After the new media are in place, so that a failed install keeps them.
bool removeLeftoversOf(const std::string& mediaHostFolder) {
    std::error_code failure;
    for (const auto& entry : fs::directory_iterator(mediaHostFolder, failure))
        if (entry.is_regular_file()) removePlayingLeftovers(entry.path().filename().string());
    return true;
}

bool writeSettings(std::string& error) {
    Key key(HKEY_LOCAL_MACHINE, settingsKey, error);
    return key && key.setText("Media path", mediaFolder, error) && key.setNumber("Sound volume", soundVolume, error) &&
           key.setNumber("Wait time", waitMinutes, error) && key.setText("Version", version, error);
}

bool writeShortcut(const std::string& path, const char* arguments, std::string& error) {
    crt::FILE* file = crt::fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot write the shortcut " + path;
        return false;
    }
    crt::fprintf(file, "[Shortcut]\nTarget=%s\nArguments=%s\n", programPath, arguments);
    if (crt::fclose(file) != 0) {
        error = "cannot write the shortcut " + path;
        return false;
    }
    return true;
}

bool writeStartMenu(std::string& error) {
    Key folders(HKEY_CURRENT_USER, shellFoldersKey, error);
    if (!folders) return false;
    std::string programs;
    if (!folders.readText("Programs", programs)) {
        programs = defaultPrograms;
        if (!folders.setText("Programs", programs, error)) return false;
    }
    const std::string menu = programs + "\\" + product::ownFolder;
    const std::string name = productName;
    return createFolders(menu, error) && writeShortcut(menu + "\\" + name + ".lnk", "/s", error) &&
           writeShortcut(menu + "\\Uninstall " + name + ".lnk", "/u", error);
}

bool writeUninstallEntry(std::string& error) {
    Key key(HKEY_LOCAL_MACHINE, uninstallKey, error);
    return key && key.setText("DisplayName", std::string(productName) + " Screensaver", error) &&
           key.setText("UninstallString", std::string("\"") + programPath + "\" /u", error);
}

// An earlier uninstall scheduled the program's deletion at the next logon;
// a fresh install must not be deleted by it.
bool cancelPendingDeletion(std::string& error) {
    Key key(HKEY_CURRENT_USER, runOnceKey, error);
    if (!key) return false;
    key.remove((std::string("Del ") + productName + ".scr").c_str());
    return true;
}

bool registerAsScreenSaver(std::string& error) {
    char shortPath[MAX_PATH + 1];
    if (!GetShortPathNameA(programPath, shortPath, sizeof shortPath) ||
        !WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", shortPath, "system.ini")) {
        error = "cannot name the program in system.ini (" + errorText(GetLastError()) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool install(const InstallSource& source, std::string& error) {
    std::error_code failure;
    if (!fs::is_regular_file(source.programHostPath, failure)) {
        error = "the program " + source.programHostPath + " is not a file";
        return false;
    }
    if (!fs::is_directory(source.mediaHostFolder, failure)) {
        error = "the media folder " + source.mediaHostFolder + " is not a folder";
        return false;
    }
    // Every file is copied before anything is replaced, and the registry is
    // written before the files move into place: a damaged registry or a full
    // disk stops the install with the machine as it was.
    Staging staging;
    return stageMedia(source.mediaHostFolder, staging, error) && stageProgram(source.programHostPath, staging, error) &&
           writeSettings(error) && staging.commit(error) && removeLeftoversOf(source.mediaHostFolder) &&
           writeStartMenu(error) && writeUninstallEntry(error) &&
           cancelPendingDeletion(error) && registerAsScreenSaver(error);
}

bool installedProgram(std::string& hostPath, std::string& error) {
    const platform::ResolvedPath found = platform::machine().service<platform::Drive>().resolve(programPath);
    if (found.status != platform::ResolvedPath::Status::Found) {
        error = std::string(productName) + " is not installed on this machine (no " + programPath + ")";
        return false;
    }
    hostPath = found.hostPath;
    return true;
}

}  // namespace setup

// WritePrivateProfileStringA / GetPrivateProfileStringA over files on drive C:.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "kernel/drive.h"
#include "registry/profile_text.h"
#include "win/files.h"
#include "win/registry.h"

namespace {

// Serialises the read-change-write of profile files among threads.
struct ProfileFiles : platform::MachineService {
    std::mutex lock;
};

// A bare file name lies in the Windows folder.
std::string profilePath(const char* fileName) {
    const std::string name = fileName;
    if (name.find_first_of("\\/:") == std::string::npos) return "C:\\WINDOWS\\" + name;
    return name;
}

bool readFile(const std::string& hostPath, std::string& text) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

// Through a temporary file in the same folder, so a reader never sees half.
bool writeFile(const std::string& hostPath, const std::string& text) {
    const std::string temporary = hostPath + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        if (!out.flush()) return false;
    }
    return std::rename(temporary.c_str(), hostPath.c_str()) == 0;
}

DWORD copyCut(const std::string& text, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    const size_t length = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<DWORD>(length);
}

// Names each with its terminator, then one more; cut lists end with two
// terminators and answer size - 2, as Windows does.
DWORD copyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    size_t at = 0;
    for (const auto& name : names) {
        if (at + name.size() + 2 > size) {
            const size_t room = size - 2 - at;
            std::memcpy(buffer + at, name.data(), room);
            buffer[size - 2] = buffer[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + at, name.c_str(), name.size() + 1);
        at += name.size() + 1;
    }
    buffer[at] = '\0';
    return static_cast<DWORD>(at);
}

}  // namespace

BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    // All three null only flushes a cache, which this machine does not keep.
    if (!section && !key && !value) return TRUE;
    if (!section || !fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string hostPath;
    if (!platform::machine().service<platform::Drive>().toHostPath(profilePath(fileName), hostPath)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(platform::machine().service<ProfileFiles>().lock);
    std::string text;
    const bool existed = readFile(hostPath, text);
    // Deleting from a file that is not there changes nothing.
    if (!existed && (!key || !value)) return TRUE;
    platform::ProfileText profile(text);
    if (!key) profile.deleteSection(section);
    else profile.write(section, key, value ? std::optional<std::string>(value) : std::nullopt);
    if (!writeFile(hostPath, profile.text())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                                      LPCSTR fileName) {
    std::string fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
    std::string hostPath, text;
    if (fileName && platform::machine().service<platform::Drive>().toHostPath(profilePath(fileName), hostPath)) {
        std::lock_guard<std::mutex> guard(platform::machine().service<ProfileFiles>().lock);
        readFile(hostPath, text);
    }
    const platform::ProfileText profile(text);
    if (!section) return copyList(profile.sections(), buffer, size);
    if (!key) return copyList(profile.keys(section), buffer, size);
    const std::optional<std::string> found = profile.read(section, key);
    if (!found) SetLastError(ERROR_FILE_NOT_FOUND);
    return copyCut(found ? *found : fallback, buffer, size);
}

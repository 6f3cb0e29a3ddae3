// WritePrivateProfileStringA / GetPrivateProfileStringA over files on drive C:.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kernel/drive.h"
#include "kernel/drive_files.h"
#include "kernel/file_lock.h"
#include "kernel/lock_wait.h"
#include "registry/profile_text.h"
#include "win/files.h"
#include "win/registry.h"

namespace {

platform::Drive& drive() { return platform::machine().service<platform::Drive>(); }

constexpr char temporarySuffix[] = ".new";

// A profile file's lock, "NAME.lock" beside it (kernel/file_lock.h), opened
// through the drive, so that a link in its place is refused as any path
// through a link that leaves the drive is.
int openProfileLockFile(const std::string& lockPath) {
    return platform::drivefiles::open(drive(), lockPath, O_RDWR | O_CREAT, 0644);
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A kill during a write leaves "NAME.new" behind. Those of the Windows
// folder's profile files (a "NAME.lock" beside them says this layer wrote
// them) go when no program holds NAME's lock, that is when nobody is
// writing them now.
void removeStaleTemporaries() {
    const platform::ResolvedPath windows = drive().resolve("C:\\WINDOWS");
    if (windows.status != platform::ResolvedPath::Status::Found) return;
    const std::vector<std::string> names = platform::folderEntries(windows.hostPath);
    for (const std::string& name : names) {
        if (!endsWith(name, temporarySuffix)) continue;
        const std::string profile = windows.hostPath + "/" + name.substr(0, name.size() - std::strlen(temporarySuffix));
        struct stat info;
        if (!platform::drivefiles::stat(drive(), platform::FileLock::lockPathOf(profile), info)) continue;
        const platform::FileLock lock(profile, platform::FileLock::Wait::No, openProfileLockFile);
        if (lock.held()) platform::drivefiles::remove(drive(), windows.hostPath + "/" + name, false);
    }
}

// Serialises the read-change-write of profile files among threads; the
// profile's lock does so among programs.
struct ProfileFiles : platform::MachineService {
    ProfileFiles() { removeStaleTemporaries(); }
    std::mutex lock;
};

// A bare file name lies in the Windows folder.
std::string profilePath(const char* fileName) {
    const std::string name = fileName;
    if (name.find_first_of("\\/:") == std::string::npos) return "C:\\WINDOWS\\" + name;
    return name;
}

bool readFile(const std::string& hostPath, std::string& text) {
    const int fd = platform::drivefiles::open(drive(), hostPath, O_RDONLY);
    if (fd < 0) return false;
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// Through a temporary file in the same folder, so a reader never sees half.
bool writeFile(const std::string& hostPath, const std::string& text) {
    const std::string temporary = hostPath + temporarySuffix;
    const int fd = platform::drivefiles::open(drive(), temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool written = ::close(fd) == 0 && done == text.size();
    if (written && platform::drivefiles::rename(drive(), temporary, hostPath)) return true;
    const int reason = errno;
    platform::drivefiles::remove(drive(), temporary, false);
    errno = reason;
    return false;
}

// The error for a lock or a temporary file that could not be opened or
// written. A link in its place is never followed (drive_files.h); it is
// refused as any path through a link that leaves the drive is.
DWORD refusal(int reason) { return reason == ELOOP ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED; }

// What a write changes, as the file shows it: "[boot] SCRNSAVE.EXE=X".
std::string entryDescription(const char* section, const char* key, const char* value) {
    std::string text = std::string("[") + section + "]";
    if (!key) return text + " (its removal)";
    text += std::string(" ") + key;
    return value ? text + "=" + value : text + " (its removal)";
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
    if (!drive().toHostPath(profilePath(fileName), hostPath)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(platform::machine().service<ProfileFiles>().lock);
    // The change goes onto the file as it is now, under the lock every
    // program takes for it.
    const platform::FileLock lock(hostPath, platform::FileLock::Wait::Bounded, openProfileLockFile);
    if (lock.busy()) {
        platform::reportLockedOut(platform::FileLock::lockPathOf(hostPath),
                                  entryDescription(section, key, value) + " in " + profilePath(fileName));
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (!lock.held()) {
        SetLastError(refusal(errno));
        return FALSE;
    }
    std::string text;
    const bool existed = readFile(hostPath, text);
    // Deleting from a file that is not there changes nothing.
    if (!existed && (!key || !value)) return TRUE;
    platform::ProfileText profile(text);
    if (!key) profile.deleteSection(section);
    else profile.write(section, key, value ? std::optional<std::string>(value) : std::nullopt);
    if (!writeFile(hostPath, profile.text())) {
        SetLastError(refusal(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                                      LPCSTR fileName) {
    std::string fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
    std::string hostPath, text;
    if (fileName && drive().toHostPath(profilePath(fileName), hostPath)) {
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

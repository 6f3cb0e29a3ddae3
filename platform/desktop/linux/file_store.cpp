/*
 * Reads and replaces text files whole, and builds the registry store on that. DesktopStore runs
 * each change as one cycle under a file lock: read the current text, hand it to the caller's
 * change function, write the result back. refused_ ties its methods together: once a failed load
 * or a damage report sets it, nothing here clears it, and changeRegistry turns every change down
 * before taking the lock. Failures travel as false with the cause in errno, which the messages
 * print.
 */
#include "desktop/linux/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "kernel/descriptor_shortage.h"
#include "kernel/drive.h"
#include "kernel/file_lock.h"
#include "kernel/lock_wait.h"

namespace platform::desktop {

namespace {

// write() may take less than it was offered, so the loop goes on from what was taken: of 10 bytes
// with 4 written, the next call offers 6 from offset 4. A result of 0 counts as failure, since
// retrying it could spin for good.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A rename changes the folder, not the file, so the file's own fsync does not make the new name
// durable. Failure is not reported: by now the new file is already in place.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A symlink is written through: the file it leads to is the one replaced,
// and the link stays.
std::string realTarget(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    std::error_code failure;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, failure);
    return failure ? path : resolved.string();
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& text) {
    const std::string target = realTarget(path);
    const std::filesystem::path where(target);
    // A bare name such as "registry.txt" has an empty parent path, which could not be opened as a
    // folder; "." stands for it.
    const std::string folder = where.parent_path().empty() ? "." : where.parent_path().string();
    std::error_code ignored;
    // The error needs no check of its own: without the folder, mkstemp below fails and reports it.
    std::filesystem::create_directories(folder, ignored);

    struct stat old {};
    const bool replaces = ::stat(target.c_str(), &old) == 0;
    // The temporary sits beside the target because rename() cannot cross file systems. mkstemp
    // overwrites the six X's in place, so the string then holds the real name for the rename and
    // the unlink.
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // a file whose contents never arrived.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    // The new file takes the old one's mode and owner; a first file is
    // readable by all (mkstemp makes it private; the text is no secret).
    ok = ok && ::fchmod(fd, replaces ? (old.st_mode & 07777) : 0644) == 0;
    ok = ok && (!replaces || (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) ||
                ::fchown(fd, old.st_uid, old.st_gid) == 0);
    // close() stands first in the condition so that the descriptor is released even when an
    // earlier step failed.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        // unlink may overwrite errno, and the callers print it to explain the failure.
        const int reason = errno;
        ::unlink(temporary.c_str());
        errno = reason;
        return false;
    }
    syncFolder(folder);
    return true;
}

void removeStaleTemporaries(const std::string& path) {
    const std::filesystem::path target(realTarget(path));
    const std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
    // For registry.txt the prefix is 13 characters, so only names of 19 can match;
    // registry.txt.lock has 17 and is passed over.
    const std::string prefix = target.filename().string() + ".";
    constexpr size_t uniquePart = 6;  // mkstemp's XXXXXX
    for (const std::string& name : folderEntries(folder)) {
        if (name.size() != prefix.size() + uniquePart || name.compare(0, prefix.size(), prefix) != 0) continue;
        bool ours = true;
        for (size_t i = prefix.size(); i < name.size(); ++i)
            ours = ours && std::isalnum(static_cast<unsigned char>(name[i]));
        struct stat info {};
        // lstat does not follow links, so a symlink or folder that happens to have a matching name
        // stays.
        if (ours && ::lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink((folder + "/" + name).c_str());
    }
}

// When the open fails, text keeps its former contents; when a read fails midway, it holds the part
// read so far. Use it only after true.
bool readWholeFile(const std::string& path, std::string& text, bool& missing) {
    missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        noteOpenFailure(errno);
        // Only ENOENT means there is no file yet. Any other failure must stay distinct, or a file
        // that is merely unreadable would be taken for an empty one and overwritten.
        missing = errno == ENOENT;
        return false;
    }
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

std::string registryFileIn(const std::string& machineFolder) { return machineFolder + "/registry.txt"; }

DesktopStore::DesktopStore(const std::string& machineFolder)
    : folder_(machineFolder), path_(registryFileIn(machineFolder)) {
    const FileLock lock(path_, FileLock::Wait::No);
    if (lock.held()) removeStaleTemporaries(path_);
}

// Takes no lock: saves replace the file by rename, so an open descriptor keeps reading one
// complete version.
HostStore::LoadResult DesktopStore::loadRegistry(std::string& text) {
    bool missing;
    if (readWholeFile(path_, text, missing)) return LoadResult::Loaded;
    if (missing) return LoadResult::Empty;
    std::fprintf(stderr,
                 "mireval: cannot read the registry file %s (%s); the registry stays closed and the file "
                 "is left as it is\n",
                 path_.c_str(), std::strerror(errno));
    refused_ = true;
    return LoadResult::Damaged;
}

void DesktopStore::registryDamaged(int line, const std::string& reason) {
    std::fprintf(stderr,
                 "mireval: the registry file %s is damaged at line %d: %s\n"
                 "mireval: the registry stays closed and the file is left as it is; repair or remove it\n",
                 path_.c_str(), line, reason.c_str());
    refused_ = true;
}

bool DesktopStore::changeRegistry(const RegistryChange& change, const std::string& what) {
    if (refused_) return false;
    // Held until the function returns, so that no other program taking this lock can save between
    // the read and the write below.
    const FileLock lock(path_, FileLock::Wait::Bounded);
    if (lock.busy()) {
        reportLockedOut(FileLock::lockPathOf(path_), what + " in " + path_);
        return false;
    }
    if (!lock.held()) {
        std::fprintf(stderr, "mireval: cannot lock the registry file %s (%s)\n", FileLock::lockPathOf(path_).c_str(),
                     std::strerror(errno));
        return false;
    }
    std::string current;
    bool missing;
    if (!readWholeFile(path_, current, missing) && !missing) {
        std::fprintf(stderr, "mireval: cannot read the registry file %s (%s)\n", path_.c_str(), std::strerror(errno));
        return false;
    }
    if (missing) current.clear();
    std::string next;
    // A change that returns false has nothing to write, which still counts as success unless the
    // registry was refused in the meantime.
    if (!change(current, next)) return !refused_;
    // Checked again because registryDamaged may be called while change runs; the file must then
    // stay as it is.
    if (refused_) return false;
    if (writeFileAtomically(path_, next)) return true;
    std::fprintf(stderr, "mireval: cannot write the registry file %s (%s)\n", path_.c_str(), std::strerror(errno));
    return false;
}

}  // namespace platform::desktop

// The file and folder calls over the machine's drive C:.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/drive.h"
#include "kernel/drive_files.h"
#include "kernel/moved_files.h"
#include "kernel/open_files.h"
#include "win/files.h"

using platform::Drive;
using platform::ResolvedPath;
using Status = ResolvedPath::Status;

namespace {

Drive& drive() { return platform::machine().service<Drive>(); }

namespace files = platform::drivefiles;

// The last error for a path that is not there as asked.
DWORD missingError(const ResolvedPath& path) {
    switch (path.status) {
    case Status::LastMissing: return ERROR_FILE_NOT_FOUND;
    case Status::PathMissing: return ERROR_PATH_NOT_FOUND;
    case Status::Invalid: return ERROR_INVALID_NAME;
    case Status::Found: break;
    }
    return ERROR_SUCCESS;
}

// Errors without a case of their own, such as EXDEV and ELOOP from the drive_files calls, read as
// access denied. Pass errno straight after the failed call, before anything else can change it.
DWORD errorOf(int hostError) {
    switch (hostError) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_ACCESS_DENIED;
    }
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Resolved host paths hold no link; these look at the name itself.
bool isFolder(const std::string& hostPath) {
    struct stat info;
    return files::stat(drive(), hostPath, info) && S_ISDIR(info.st_mode);
}

// Copies text into a caller's buffer by the Windows rule: the length when
// it fits, else the size needed with the terminator.
DWORD copyOut(const std::string& text, LPSTR buffer, DWORD size) {
    // "C:\WINDOWS" has 10 characters: a size of 11 copies it and returns 10, while a size of 10
    // writes nothing and returns 11. A null buffer is a way to ask for the size.
    if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

// The owner's write bit stands for the Windows read-only attribute, as in GetFileAttributesA. A
// name that cannot be examined counts as writable.
bool isReadOnly(const std::string& hostPath) {
    struct stat info;
    return files::stat(drive(), hostPath, info) && !(info.st_mode & S_IWUSR);
}

// write() may take less than it was given: of 65536 bytes it might accept 40000, and the next
// round sends the other 25536. A signal before any byte was written means a retry; a result of
// zero ends in failure so that the loop cannot spin.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The content and mode of one file into another, both opened beneath the
// root; errno tells why on failure.
bool copyContent(const std::string& fromHost, const std::string& toHost) {
    const int from = files::open(drive(), fromHost, O_RDONLY);
    if (from < 0) return false;
    struct stat info;
    const int to = ::fstat(from, &info) == 0
                       ? files::open(drive(), toHost, O_WRONLY | O_CREAT | O_TRUNC, info.st_mode & 0777)
                       : -1;
    bool ok = to >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Zero is the end of the file, and a negative count is a read error.
            ok = n == 0;
            break;
        }
        ok = writeAll(to, buffer, static_cast<size_t>(n));
    }
    // The mode given at creation is trimmed by the umask, and an existing target keeps its old
    // one, so the permissions are set again here. Coming after the writing, this also works for a
    // read-only source.
    ok = ok && ::fchmod(to, info.st_mode & 0777) == 0;
    // The closes below may change errno, so the reason is taken first.
    const int reason = errno;
    // close() stands on the left so that the target is closed even when the copy has already
    // failed.
    if (to >= 0) ok = ::close(to) == 0 && ok;
    ::close(from);
    if (!ok) errno = reason ? reason : EIO;
    return ok;
}

}  // namespace

// The source is checked before the target, so its error wins when both names are bad. The
// open-file test uses hostPath, the file behind any link, whereas the move works on entryHostPath,
// the name that was asked for.
BOOL WINAPI MoveFileA(LPCSTR existingName, LPCSTR newName) {
    if (!existingName || !newName) return fail(ERROR_INVALID_PARAMETER);
    const ResolvedPath from = drive().resolve(existingName);
    if (from.status != Status::Found) return fail(missingError(from));
    if (from.isRoot()) return fail(ERROR_ACCESS_DENIED);
    // A file some handle holds open stays where it is, as on Windows.
    if (platform::machine().service<platform::OpenFiles>().isOpen(from.hostPath)) return fail(ERROR_SHARING_VIOLATION);
    const ResolvedPath to = drive().resolve(newName);
    if (to.status == Status::Found) {
        // The same file under another spelling is a rename, not a clash.
        if (to.entryHostPath != from.entryHostPath) return fail(ERROR_ALREADY_EXISTS);
        const std::string target =
            from.entryHostPath.substr(0, from.entryHostPath.rfind('/') + 1) + to.components.back();
        if (!files::rename(drive(), from.entryHostPath, target)) return fail(errorOf(errno));
        platform::machine().service<platform::MovedFiles>().noteMove(from.entryHostPath, target);
        return TRUE;
    }
    // A free name in an existing folder is the one case left that can be moved to.
    if (to.status != Status::LastMissing) return fail(missingError(to));
    // A link moves as a link; its target stays where it is.
    if (!files::rename(drive(), from.entryHostPath, to.hostPath)) return fail(errorOf(errno));
    // The move is recorded after the rename has succeeded, so a failed one leaves no note.
    platform::machine().service<platform::MovedFiles>().noteMove(from.entryHostPath, to.hostPath);
    return TRUE;
}

// Both sides use hostPath, so copying from a link copies its target's content, and copying onto a
// link writes into its target.
BOOL WINAPI CopyFileA(LPCSTR existingName, LPCSTR newName, BOOL failIfExists) {
    if (!existingName || !newName) return fail(ERROR_INVALID_PARAMETER);
    const ResolvedPath from = drive().resolve(existingName);
    if (from.status != Status::Found) return fail(missingError(from));
    if (isFolder(from.hostPath)) return fail(ERROR_ACCESS_DENIED);
    const ResolvedPath to = drive().resolve(newName);
    // This comes before the folder and read-only tests, so with failIfExists set an existing
    // folder also answers ERROR_FILE_EXISTS.
    if (to.status == Status::Found && failIfExists) return fail(ERROR_FILE_EXISTS);
    if (to.status != Status::Found && to.status != Status::LastMissing) return fail(missingError(to));
    if (to.status == Status::Found && (isFolder(to.hostPath) || isReadOnly(to.hostPath))) return fail(ERROR_ACCESS_DENIED);
    if (!copyContent(from.hostPath, to.hostPath)) return fail(errorOf(errno));
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR fileName) {
    if (!fileName) return fail(ERROR_INVALID_PARAMETER);
    const ResolvedPath path = drive().resolve(fileName);
    if (path.status != Status::Found) return fail(missingError(path));
    // The host's unlink goes by the permissions of the folder and not of the file, so the
    // read-only rule has to be applied here. A link is exempt because the bit read would be its
    // target's. A link to a folder is refused and belongs to RemoveDirectoryA.
    if (isFolder(path.hostPath) || (!path.isLink() && isReadOnly(path.hostPath))) return fail(ERROR_ACCESS_DENIED);
    // Deleting a link deletes the link, never its target.
    if (!files::remove(drive(), path.entryHostPath, false)) return fail(errorOf(errno));
    return TRUE;
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR path) {
    if (!path) return fail(ERROR_INVALID_PARAMETER);
    const ResolvedPath folder = drive().resolve(path);
    if (folder.status != Status::Found) return fail(missingError(folder));
    if (!isFolder(folder.hostPath)) return fail(ERROR_DIRECTORY);
    // The stored names are the real ones on disk with links followed. After entering a link, ".."
    // therefore leads to the parent of its target, and GetCurrentDirectoryA reports the spelling
    // on disk.
    drive().setCurrentDirectory(folder.components);
    return TRUE;
}

// At the root the text is "C:\", so a call with a null buffer returns 4.
DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    return copyOut(drive().currentDirectory(), buffer, size);
}

BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    if (!path) return fail(ERROR_INVALID_PARAMETER);
    const ResolvedPath folder = drive().resolve(path);
    // A file of that name gives the same error as a folder.
    if (folder.status == Status::Found) return fail(ERROR_ALREADY_EXISTS);
    // One level is made per call: with A missing, "A\B" ends here with ERROR_PATH_NOT_FOUND.
    if (folder.status != Status::LastMissing) return fail(missingError(folder));
    if (!files::makeFolder(drive(), folder.hostPath)) return fail(errorOf(errno));
    return TRUE;
}

// The current directory is compared by its names on disk, so another spelling of it, or a link to
// it, is refused as well. A folder above it does not match, but it is not empty and the host
// refuses to remove it.
BOOL WINAPI RemoveDirectoryA(LPCSTR path) {
    if (!path) return fail(ERROR_INVALID_PARAMETER);
    const ResolvedPath folder = drive().resolve(path);
    if (folder.status != Status::Found) return fail(missingError(folder));
    if (!isFolder(folder.hostPath)) return fail(ERROR_DIRECTORY);
    // A process holds its current directory open, so Windows refuses to
    // remove it (and the root is never removable).
    if (folder.isRoot() || Drive::windowsPathOf(folder.components) == drive().currentDirectory())
        return fail(ERROR_SHARING_VIOLATION);
    // A link to a folder goes as a link; the folder and its content stay.
    if (!files::remove(drive(), folder.entryHostPath, !folder.isLink())) return fail(errorOf(errno));
    return TRUE;
}

UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) { return copyOut("C:\\WINDOWS", buffer, size); }
UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size) { return copyOut("C:\\WINDOWS\\SYSTEM", buffer, size); }

DWORD WINAPI GetFileAttributesA(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const ResolvedPath found = drive().resolve(path);
    struct stat info;
    // info is filled in only when the path was found, so the status has to be tested first. A
    // found path whose stat fails, for example because it has just been deleted, is reported as a
    // missing file.
    if (found.status != Status::Found || !files::stat(drive(), found.hostPath, info)) {
        SetLastError(found.status == Status::Found ? ERROR_FILE_NOT_FOUND : missingError(found));
        return INVALID_FILE_ATTRIBUTES;
    }
    // A plain file with mode 0644 gives ARCHIVE, and one with 0444 gives ARCHIVE and READONLY
    // together. For a link these describe its target.
    DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

DWORD WINAPI GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size) {
    if (!longPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string result;
    if (!drive().shortPathOf(longPath, result)) {
        // shortPathOf() tells only that it failed, so the path is resolved once more to learn
        // which error fits.
        SetLastError(missingError(drive().resolve(longPath)));
        return 0;
    }
    // Zero is kept for failure; a result larger than size means that nothing was written.
    return copyOut(result, shortPath, size);
}

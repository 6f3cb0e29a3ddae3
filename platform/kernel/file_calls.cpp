// The file and folder calls over the machine's drive C:.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "kernel/drive.h"
#include "kernel/moved_files.h"
#include "kernel/open_files.h"
#include "win/files.h"

using platform::Drive;
using platform::ResolvedPath;
using Status = ResolvedPath::Status;

namespace {

Drive& drive() { return platform::machine().service<Drive>(); }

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

bool isFolder(const std::string& hostPath) {
    struct stat info;
    return ::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Copies text into a caller's buffer by the Windows rule: the length when
// it fits, else the size needed with the terminator.
DWORD copyOut(const std::string& text, LPSTR buffer, DWORD size) {
    if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

bool isReadOnly(const std::string& hostPath) {
    struct stat info;
    return ::stat(hostPath.c_str(), &info) == 0 && !(info.st_mode & S_IWUSR);
}

}  // namespace

BOOL WINAPI MoveFileA(LPCSTR existingName, LPCSTR newName) {
    if (!existingName || !newName) return fail(ERROR_INVALID_PARAMETER);
    const ResolvedPath from = drive().resolve(existingName);
    if (from.status != Status::Found || from.isRoot()) return fail(from.isRoot() ? ERROR_ACCESS_DENIED : missingError(from));
    // A file some handle holds open stays where it is, as on Windows.
    if (platform::machine().service<platform::OpenFiles>().isOpen(from.hostPath)) return fail(ERROR_SHARING_VIOLATION);
    const ResolvedPath to = drive().resolve(newName);
    if (to.status == Status::Found) {
        // The same file under another spelling is a rename, not a clash.
        if (to.hostPath != from.hostPath) return fail(ERROR_ALREADY_EXISTS);
        const std::string target = from.hostPath.substr(0, from.hostPath.rfind('/') + 1) + to.components.back();
        if (::rename(from.hostPath.c_str(), target.c_str()) != 0) return fail(errorOf(errno));
        platform::machine().service<platform::MovedFiles>().noteMove(from.hostPath, target);
        return TRUE;
    }
    if (to.status != Status::LastMissing) return fail(missingError(to));
    if (::rename(from.hostPath.c_str(), to.hostPath.c_str()) != 0) return fail(errorOf(errno));
    platform::machine().service<platform::MovedFiles>().noteMove(from.hostPath, to.hostPath);
    return TRUE;
}

BOOL WINAPI CopyFileA(LPCSTR existingName, LPCSTR newName, BOOL failIfExists) {
    if (!existingName || !newName) return fail(ERROR_INVALID_PARAMETER);
    const ResolvedPath from = drive().resolve(existingName);
    if (from.status != Status::Found) return fail(missingError(from));
    if (isFolder(from.hostPath)) return fail(ERROR_ACCESS_DENIED);
    const ResolvedPath to = drive().resolve(newName);
    if (to.status == Status::Found && failIfExists) return fail(ERROR_FILE_EXISTS);
    if (to.status != Status::Found && to.status != Status::LastMissing) return fail(missingError(to));
    if (to.status == Status::Found && (isFolder(to.hostPath) || isReadOnly(to.hostPath))) return fail(ERROR_ACCESS_DENIED);
    std::error_code error;
    std::filesystem::copy_file(from.hostPath, to.hostPath, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return fail(errorOf(error.value()));
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR fileName) {
    if (!fileName) return fail(ERROR_INVALID_PARAMETER);
    const ResolvedPath path = drive().resolve(fileName);
    if (path.status != Status::Found) return fail(missingError(path));
    if (isFolder(path.hostPath) || isReadOnly(path.hostPath)) return fail(ERROR_ACCESS_DENIED);
    if (::unlink(path.hostPath.c_str()) != 0) return fail(errorOf(errno));
    return TRUE;
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR path) {
    if (!path) return fail(ERROR_INVALID_PARAMETER);
    const ResolvedPath folder = drive().resolve(path);
    if (folder.status != Status::Found) return fail(missingError(folder));
    if (!isFolder(folder.hostPath)) return fail(ERROR_DIRECTORY);
    drive().setCurrentDirectory(folder.components);
    return TRUE;
}

DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    return copyOut(drive().currentDirectory(), buffer, size);
}

BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    if (!path) return fail(ERROR_INVALID_PARAMETER);
    const ResolvedPath folder = drive().resolve(path);
    if (folder.status == Status::Found) return fail(ERROR_ALREADY_EXISTS);
    if (folder.status != Status::LastMissing) return fail(missingError(folder));
    if (::mkdir(folder.hostPath.c_str(), 0777) != 0) return fail(errorOf(errno));
    return TRUE;
}

BOOL WINAPI RemoveDirectoryA(LPCSTR path) {
    if (!path) return fail(ERROR_INVALID_PARAMETER);
    const ResolvedPath folder = drive().resolve(path);
    if (folder.status != Status::Found) return fail(missingError(folder));
    if (!isFolder(folder.hostPath)) return fail(ERROR_DIRECTORY);
    // A process holds its current directory open, so Windows refuses to
    // remove it (and the root is never removable).
    if (folder.isRoot() || Drive::windowsPathOf(folder.components) == drive().currentDirectory())
        return fail(ERROR_SHARING_VIOLATION);
    if (::rmdir(folder.hostPath.c_str()) != 0) return fail(errorOf(errno));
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
    if (found.status != Status::Found || ::stat(found.hostPath.c_str(), &info) != 0) {
        SetLastError(found.status == Status::Found ? ERROR_FILE_NOT_FOUND : missingError(found));
        return INVALID_FILE_ATTRIBUTES;
    }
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
        SetLastError(missingError(drive().resolve(longPath)));
        return 0;
    }
    return copyOut(result, shortPath, size);
}

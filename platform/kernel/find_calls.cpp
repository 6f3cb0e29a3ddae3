// FindFirstFileA / FindNextFileA / FindClose: a listing taken when the
// search starts, handed out entry by entry.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/drive.h"
#include "kernel/drive_files.h"
#include "kernel/file_names.h"
#include "kernel/kernel_objects.h"
#include "win/files.h"

using platform::ResolvedPath;

namespace {

struct FoundEntry {
    std::string name;
    std::string alias;
    DWORD attributes = 0;
    uint64_t size = 0;
    int64_t modified = 0;  // seconds since the Unix epoch
};

class FindSearch : public platform::KernelObject {
public:
    // Makes KernelObjects::wait refuse a search handle with ERROR_INVALID_HANDLE.
    bool waitable() const override { return false; }
    bool signalled() const override { return false; }
    std::vector<FoundEntry> entries;
    // Index of the entry FindNextFileA hands out next; it equals entries.size() once the listing
    // is used up.
    size_t next = 0;
};

platform::Drive& drive() { return platform::machine().service<platform::Drive>(); }

// An entry as the drive sees it: a link by what it leads to, and not at all
// when that lies outside the drive (or nowhere).
bool describe(const ResolvedPath& folder, const std::string& name, const std::string& alias, FoundEntry& entry) {
    // The caller reuses one entry for the whole listing, so attributes, size and time must go back
    // to zero here.
    entry = FoundEntry{name, alias};
    std::string hostPath = folder.hostPath + "/" + name;
    struct stat info;
    if (name != "." && name != ".." && platform::drivefiles::stat(drive(), hostPath, info) && S_ISLNK(info.st_mode)) {
        std::vector<std::string> components = folder.components;
        components.push_back(name);
        // The link is resolved again as a Windows path, so the drive's own rules decide whether
        // its target counts as found.
        const ResolvedPath target = drive().resolve(platform::Drive::windowsPathOf(components));
        if (target.status != ResolvedPath::Status::Found) return false;
        hostPath = target.hostPath;
    }
    // An entry that cannot be examined is still listed under its name, with attributes, size and
    // time left at zero.
    if (::stat(hostPath.c_str(), &info) != 0) return true;
    entry.attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(info.st_mode & S_IWUSR)) entry.attributes |= FILE_ATTRIBUTE_READONLY;
    entry.size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    entry.modified = info.st_mtime;
    return true;
}

// Unix second 0 becomes 116444736000000000 ticks, split into a low and a high half of 32 bits
// each.
FILETIME fileTimeOf(int64_t unixSeconds) {
    // FILETIME counts 100 ns steps from 1601-01-01.
    const uint64_t ticks = (static_cast<uint64_t>(unixSeconds) + 11644473600ull) * 10000000ull;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

void fill(const FoundEntry& entry, LPWIN32_FIND_DATAA data) {
    // The zeroed structure supplies the terminators: both strncpy calls stop one byte short of
    // their field, and a longer name is cut there.
    std::memset(data, 0, sizeof(*data));
    data->dwFileAttributes = entry.attributes;
    data->ftCreationTime = data->ftLastAccessTime = data->ftLastWriteTime = fileTimeOf(entry.modified);
    // A size of 5368709120 bytes (5 GiB) is stored as high 1 and low 1073741824.
    data->nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(entry.size);
    std::strncpy(data->cFileName, entry.name.c_str(), MAX_PATH - 1);
    std::strncpy(data->cAlternateFileName, entry.alias.c_str(), sizeof(data->cAlternateFileName) - 1);
}

platform::KernelObjects& objects() { return platform::machine().service<platform::KernelObjects>(); }

}  // namespace

HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string text = pattern;
    // Either slash separates, and the folder keeps its trailing one, so "\*.txt" still searches
    // "\" and not an empty path. A pattern ending in a slash leaves an empty name pattern, which
    // matches no entry.
    const size_t cut = text.find_last_of("\\/");
    const std::string folderPart = cut == std::string::npos ? "." : text.substr(0, cut + 1);
    const std::string namePattern = cut == std::string::npos ? text : text.substr(cut + 1);

    const ResolvedPath folder = drive().resolve(folderPart);
    struct stat info;
    if (folder.status != ResolvedPath::Status::Found || ::stat(folder.hostPath.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    auto search = std::make_shared<FindSearch>();
    FoundEntry entry;
    bool leftOut = false;  // a match whose link leads off the drive
    // The dot entries come ahead of the sorted names, have no alias and must match the pattern
    // like the others; a drive's root has neither.
    if (!folder.isRoot()) {
        for (const char* dots : {".", ".."})
            if (platform::matchesPattern(namePattern, dots) && describe(folder, dots, "", entry))
                search->entries.push_back(entry);
    }
    std::vector<std::string> names = platform::folderEntries(folder.hostPath);
    std::sort(names.begin(), names.end(), platform::NameLess());
    // Aliases are worked out over the whole folder, not just the matches; otherwise an entry's
    // number would change with the pattern used to find it.
    const auto aliases = platform::shortAliases(names);
    for (const auto& name : names) {
        const auto alias = aliases.find(name);
        const std::string shortName = alias == aliases.end() ? "" : alias->second;
        // Windows matches a pattern against the 8.3 alias as well.
        if ((platform::matchesPattern(namePattern, name) ||
             (!shortName.empty() && platform::matchesPattern(namePattern, shortName)))) {
            if (describe(folder, name, shortName, entry)) search->entries.push_back(entry);
            else leftOut = true;
        }
    }
    if (search->entries.empty()) {
        // If links leading off the drive were the only matches, the search fails as a missing
        // path, not as a missing file.
        SetLastError(leftOut ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The first entry is delivered by this call itself, so the search continues at index 1. The
    // handle table then owns the search until FindClose.
    fill(search->entries[0], data);
    search->next = 1;
    return objects().add(search);
}

BOOL WINAPI FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
    // The shared pointer keeps the search alive through this call even if its handle is closed
    // meanwhile. A handle to another kind of object yields null.
    auto search = objects().find<FindSearch>(handle);
    if (!search || !data) {
        SetLastError(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Once exhausted, the search stays so: further calls fail the same way and leave data
    // untouched.
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    fill(search->entries[search->next++], data);
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE handle) {
    // The type check keeps FindClose from closing a handle that belongs to another kind of kernel
    // object.
    if (!objects().find<FindSearch>(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    objects().close(handle);
    return TRUE;
}

/*
 * Turns Windows paths into host paths by reducing them to a list of names and matching those one
 * at a time against what is on disk. resolve() handles the drive letter, separators, current
 * directory and dots; walk() then takes the names from the root down, asking findEntry() for each
 * real name and putting a link's target back in the queue in place of the link. The other path
 * calls build on resolve(). mount() has to come first, since the walk starts at root_, and the
 * lock covers the current directory alone.
 */
#include "kernel/drive.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <filesystem>

#include "kernel/descriptor_shortage.h"
#include "kernel/file_names.h"

namespace platform {

namespace {

bool isFolder(const std::string& hostPath) {
    struct stat info;
    return ::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// lstat() counts a link as present even when its target is gone; walk() reads the link afterwards
// and decides.
bool exists(const std::string& hostPath) {
    struct stat info;
    return ::lstat(hostPath.c_str(), &info) == 0;
}

// The entry of hostFolder that `asked` names: the name itself, the same
// name in another case, or an entry whose 8.3 alias it is.
bool findEntry(const std::string& hostFolder, const std::string& asked, std::string& found) {
    // An exact spelling wins without listing the folder. When two entries differ in case alone and
    // neither is spelled as asked, the first one listed is taken.
    if (exists(hostFolder + "/" + asked)) {
        found = asked;
        return true;
    }
    const std::vector<std::string> names = folderEntries(hostFolder);
    for (const auto& name : names) {
        if (sameNameIgnoringCase(name, asked)) {
            found = name;
            return true;
        }
    }
    // Aliases have the form BASE~N, so a name without a tilde cannot be one and the numbering is
    // skipped.
    if (asked.find('~') == std::string::npos) return false;
    for (const auto& [name, alias] : shortAliases(names)) {
        if (sameNameIgnoringCase(alias, asked)) {
            found = name;
            return true;
        }
    }
    return false;
}

// The folder and the ones above it; why names the folder and the system's reason.
bool makeFolder(const std::string& hostFolder, std::string& why) {
    std::error_code failure;
    std::filesystem::create_directories(hostFolder, failure);
    // The folder test is needed besides the error code: a file holding the name may leave the code
    // clear, and the message then says so.
    if (!failure && isFolder(hostFolder)) return true;
    why = "cannot create the folder " + hostFolder + ": " +
          (failure ? failure.message() : std::string("a file of that name is in the way"));
    return false;
}

// The host's own limit on links followed in one resolution.
constexpr int maxLinksFollowed = 40;

// A component still to resolve; those a link's target brought must exist.
struct PendingPart {
    std::string name;
    bool fromLink;
};

bool readLink(const std::string& hostPath, std::string& target) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(hostPath.c_str(), buffer, sizeof buffer);
    // readlink() cuts a long target without reporting it, so a full buffer counts as failure.
    // Refusing length 0 lets walk() look at target[0].
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return false;
    target.assign(buffer, static_cast<size_t>(length));
    return true;
}

// The non-empty names between separators: a Windows path's components
// ('\\'), a link target's ('/').
std::vector<std::string> splitAt(const std::string& path, char separator) {
    std::vector<std::string> parts;
    std::string part;
    // The added separator flushes the last name, and empty names are dropped: "\WINDOWS\\x.scr"
    // gives WINDOWS and x.scr.
    for (char c : path + separator) {
        if (c == separator) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return parts;
}

std::string joinedBelow(const std::string& root, const std::vector<std::string>& components) {
    std::string host = root;
    for (const auto& part : components) host += "/" + part;
    return host;
}

}  // namespace

std::vector<std::string> folderEntries(const std::string& hostFolder) {
    std::vector<std::string> names;
    DIR* folder = ::opendir(hostFolder.c_str());
    if (!folder) {
        noteOpenFailure(errno);
        return names;
    }
    while (dirent* entry = ::readdir(folder)) {
        // Copied at once, because the next readdir() may overwrite the entry.
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(folder);
    return names;
}

bool prepareDriveFolder(const std::string& hostFolder, std::string& why) {
    std::string windows;
    if (!makeFolder(hostFolder, why)) return false;
    // findEntry() ignores case, so an existing "Windows" is kept and no second folder is made
    // beside it.
    return findEntry(hostFolder, "WINDOWS", windows) || makeFolder(hostFolder + "/WINDOWS", why);
}

void Drive::mount(const std::string& hostFolder) {
    std::string ignored;
    prepareDriveFolder(hostFolder, ignored);
    root_ = hostFolder;
    std::error_code failure;
    const std::filesystem::path canonical = std::filesystem::canonical(hostFolder, failure);
    // The canonical form cannot be had when the folder does not exist; the path as given then
    // serves for both roots.
    canonicalRoot_ = failure ? hostFolder : canonical.string();
}

bool Drive::belowRoot(const std::string& target, std::string& relative) const {
    for (const std::string* root : {&root_, &canonicalRoot_}) {
        if (target == *root) {
            relative.clear();
            return true;
        }
        // The slash test keeps siblings out: with root "/data/c", "/data/c/WINDOWS" gives
        // "WINDOWS", while "/data/cold" shares the prefix but is not below it.
        if (target.size() > root->size() && target.compare(0, root->size(), *root) == 0 &&
            target[root->size()] == '/') {
            relative = target.substr(root->size() + 1);
            return true;
        }
    }
    return false;
}

ResolvedPath Drive::resolve(const std::string& windowsPath) const {
    ResolvedPath result;
    std::string path = windowsPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    // An empty path and a network path, also one written "//server/x", return with the initial
    // status, Invalid.
    if (path.empty() || path.compare(0, 2, "\\\\") == 0) return result;

    std::vector<std::string> asked;
    bool absolute = false;
    if (path.size() >= 2 && path[1] == ':') {
        if (path[0] != 'C' && path[0] != 'c') {
            result.status = ResolvedPath::Status::PathMissing;
            return result;
        }
        // What follows the colon decides: "C:\x" starts at the root, while "C:x" and a bare "C:"
        // start from the current directory.
        path = path.substr(2);
        absolute = !path.empty() && path[0] == '\\';
    } else {
        absolute = path[0] == '\\';
    }
    if (!absolute) {
        // The current directory is copied under the lock, so the slow walk over the disk runs
        // without it.
        std::lock_guard<std::mutex> guard(lock_);
        asked = current_;
    }
    for (const auto& part : splitAt(path, '\\')) {
        if (part == ".") continue;
        if (part == "..") {
            // At the root ".." is dropped, so "C:\..\x" means "C:\x". In a link's target walk()
            // refuses the same climb.
            if (!asked.empty()) asked.pop_back();
            continue;
        }
        asked.push_back(part);
    }

    return walk(asked);
}

ResolvedPath Drive::walk(const std::vector<std::string>& asked) const {
    ResolvedPath result;
    auto refused = [&result] {
        // Leaving the drive, a dangling link and a loop all read as a
        // folder that is not there.
        result.status = ResolvedPath::Status::PathMissing;
        result.components.clear();
        return result;
    };
    std::deque<PendingPart> left;
    for (const auto& part : asked) left.push_back({part, false});
    std::vector<std::string> at;  // resolved so far: real names, no link among them
    std::string entry;            // the asked-for last component's own host path, when it is a link
    int linksFollowed = 0;
    while (!left.empty()) {
        const PendingPart part = left.front();
        left.pop_front();
        const bool last = left.empty();
        // Only a link's target brings these; the asked path is already plain.
        if (part.name == ".") continue;
        if (part.name == "..") {
            if (at.empty()) return refused();
            at.pop_back();
            continue;
        }
        const std::string host = joinedBelow(root_, at);
        std::string name;
        if (!findEntry(host, part.name, name)) {
            // Just the last name of the asked path may be absent, as a file about to be created.
            // With WINDOWS present, "C:\WINDOWS\new.txt" gives LastMissing and a host path ending
            // in "/new.txt"; a name that came from a link is refused instead.
            if (!last || part.fromLink) return refused();
            result.status = ResolvedPath::Status::LastMissing;
            result.components = at;
            result.components.push_back(part.name);
            result.hostPath = host + "/" + part.name;
            return result;
        }
        struct stat info;
        // The entry can vanish between the lookup and this call, which then counts as a missing
        // folder.
        if (::lstat((host + "/" + name).c_str(), &info) != 0) return refused();
        if (S_ISLNK(info.st_mode)) {
            std::string target;
            // The count covers the whole walk, so a loop ends here: 40 links are followed, the
            // 41st is refused.
            if (++linksFollowed > maxLinksFollowed || !readLink(host + "/" + name, target)) return refused();
            // Set for the asked name alone. In a chain of links the later ones have fromLink set,
            // so the first link stays the entry.
            if (last && !part.fromLink) entry = host + "/" + name;
            if (target[0] == '/') {
                std::string relative;
                if (!belowRoot(target, relative)) return refused();
                target = relative;
                // An absolute target starts again at the root. A relative one continues from `at`,
                // which is still the folder holding the link, as the link's own name was not
                // added.
                at.clear();
            }
            const std::vector<std::string> targetParts = splitAt(target, '/');
            // Pushed in reverse so that they come out in order: target "a/b" with "c" still left
            // makes the queue a, b, c.
            for (auto it = targetParts.rbegin(); it != targetParts.rend(); ++it) left.push_front({*it, true});
            continue;
        }
        at.push_back(name);
        // A file can end a path but not lie in the middle of one.
        if (!last && !S_ISDIR(info.st_mode)) return refused();
    }
    result.status = ResolvedPath::Status::Found;
    result.components = at;
    result.hostPath = joinedBelow(root_, at);
    result.entryHostPath = entry.empty() ? result.hostPath : entry;
    return result;
}

bool Drive::toHostPath(const std::string& windowsPath, std::string& hostPath) const {
    const ResolvedPath resolved = resolve(windowsPath);
    if (resolved.status != ResolvedPath::Status::Found && resolved.status != ResolvedPath::Status::LastMissing)
        return false;
    hostPath = resolved.hostPath;
    return true;
}

std::string Drive::windowsPathOf(const std::vector<std::string>& components) {
    std::string path = "C:";
    for (const auto& part : components) path += "\\" + part;
    // The root needs its backslash, since "C:" alone would mean the current directory.
    return components.empty() ? "C:\\" : path;
}

bool Drive::shortPathOf(const std::string& windowsPath, std::string& shortPath) const {
    const ResolvedPath resolved = resolve(windowsPath);
    if (resolved.status != ResolvedPath::Status::Found) return false;
    std::vector<std::string> shortParts;
    std::string host = root_;
    for (const auto& name : resolved.components) {
        if (isShortName(name)) {
            // 8.3 names come back in capitals, as the FAT file system keeps them.
            shortParts.push_back(upperCase(name));
        } else {
            // Aliases depend on the other names in the same folder, so each level is listed anew.
            // `host` grows by the long names, which are the ones on disk.
            auto aliases = shortAliases(folderEntries(host));
            auto found = aliases.find(name);
            shortParts.push_back(found == aliases.end() ? name : found->second);
        }
        host += "/" + name;
    }
    shortPath = windowsPathOf(shortParts);
    return true;
}

std::string Drive::currentDirectory() const {
    std::lock_guard<std::mutex> guard(lock_);
    return windowsPathOf(current_);
}

void Drive::setCurrentDirectory(const std::vector<std::string>& components) {
    std::lock_guard<std::mutex> guard(lock_);
    current_ = components;
}

}  // namespace platform

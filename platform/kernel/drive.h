// Drive C: of the machine, mapped to a host folder.
//
// Windows paths ("C:\WINDOWS\x.scr", "c:/windows/X.SCR", "\WINDOWS",
// relative paths against the current directory) resolve to host paths inside
// the folder, with each component matched regardless of case as Windows
// does, and 8.3 aliases handed out by GetShortPathNameA resolved back. ".."
// never climbs above the drive's root. Other drives and network paths do not
// exist on this machine.
//
// The drive is a boundary: resolution goes component by component and
// follows a host symlink only where its target stays beneath the root (a
// relative target whose ".." would climb above it, or an absolute one
// elsewhere, does not). A path through a link that leaves the drive, dangles
// or loops is refused like a missing folder (PathMissing, so the calls answer
// ERROR_PATH_NOT_FOUND), whatever the call. The host paths it gives hold no
// link, and drive_files.h acts on them without following one.
//
// Thread-safe: the current directory is guarded; resolution reads the host
// file system as it is at the moment of the call.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/machine.h"

namespace platform {

struct ResolvedPath {
    enum class Status {
        Found,        // the file or folder exists
        LastMissing,  // its folder exists, the last component does not
        PathMissing,  // a folder on the way is missing (or is a file)
        Invalid,      // not a path on drive C:
    };
    Status status = Status::Invalid;
    std::string hostPath;                 // Found / LastMissing: where it is or would be, links followed
    std::vector<std::string> components;  // long names below the root, as on disk (the last as asked when missing)
    // Found: the name itself; differs from hostPath when the last component
    // asked for is a link, and then names the link (for a rename or a
    // delete, which act on the link, never on its target).
    std::string entryHostPath;
    bool isRoot() const { return components.empty(); }
    bool isLink() const { return status == Status::Found && entryHostPath != hostPath; }
};

class Drive : public MachineService {
public:
    // Makes hostFolder drive C:'s root, creating it and the Windows folder
    // when missing. A folder that cannot be made leaves the drive mounted
    // (its calls then fail as on a broken disk); prepareDriveFolder() is how
    // a host finds out first.
    void mount(const std::string& hostFolder);
    const std::string& hostRoot() const { return root_; }
    // The same folder without links, for absolute link targets.
    const std::string& canonicalRoot() const { return canonicalRoot_; }

    ResolvedPath resolve(const std::string& windowsPath) const;

    // The host path for a Windows path: the existing file or folder it names,
    // or, when only its last component is missing, where that would be
    // created. False for paths outside drive C: or through missing folders.
    bool toHostPath(const std::string& windowsPath, std::string& hostPath) const;

    // "C:\" followed by the components, joined by backslashes.
    static std::string windowsPathOf(const std::vector<std::string>& components);
    // The 8.3 form of an existing path; false when it does not exist.
    bool shortPathOf(const std::string& windowsPath, std::string& shortPath) const;

    std::string currentDirectory() const;
    // Takes a folder's components as resolve() gave them.
    void setCurrentDirectory(const std::vector<std::string>& components);

private:
    ResolvedPath walk(const std::vector<std::string>& asked) const;
    // A link's absolute target as a path below the root; false when it
    // lies elsewhere.
    bool belowRoot(const std::string& target, std::string& relative) const;

    std::string root_;
    std::string canonicalRoot_;
    mutable std::mutex lock_;
    std::vector<std::string> current_;  // the current directory's components
};

// Creates hostFolder (and every folder above it) and the Windows folder in
// it when missing. False with why ("cannot create the folder X: reason")
// when one cannot be made; never throws.
bool prepareDriveFolder(const std::string& hostFolder, std::string& why);

// The names in a host folder ("." and ".." excluded); empty if unreadable.
std::vector<std::string> folderEntries(const std::string& hostFolder);

}  // namespace platform

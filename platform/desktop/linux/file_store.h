// Desktop store: the registry as a readable text file, registry.txt in the
// machine folder, written atomically (temporary file in the same folder,
// synced, renamed over the old one, folder synced), so a crash leaves either
// the old or the new text, never a mix.
//
// Each change is made onto the file as it is now, under registry.txt.lock
// (see kernel/file_lock.h), so programs sharing the machine keep each other's
// changes; a lock another holder keeps through the bound costs that change,
// and standard error names it. Opening the store removes the temporary files that a program
// killed during a save left behind (registry.txt.XXXXXX), when no program
// holds the lock, that is when none is being written.
//
// A file that cannot be read, or that the registry finds damaged, is
// reported once on standard error with its path (and line), and is never
// overwritten: every later save is refused.
#pragma once

#include <string>

#include "core/host/store.h"

namespace platform::desktop {

// The registry file of the machine in machineFolder.
std::string registryFileIn(const std::string& machineFolder);

class DesktopStore : public HostStore {
public:
    explicit DesktopStore(const std::string& machineFolder);
    LoadResult loadRegistry(std::string& text) override;
    bool changeRegistry(const RegistryChange& change, const std::string& what) override;
    void registryDamaged(int line, const std::string& reason) override;

    const std::string& registryPath() const { return path_; }

private:
    std::string folder_;
    std::string path_;
    bool refused_ = false;
};

// Replaces the file at path with text by the atomic steps above; creates the
// folder when missing. The new file keeps the old one's mode and owner (a
// file whose owner cannot be kept is not replaced), and a symlink at path is
// written through to the file it names. False (errno telling why, the old
// file untouched) on any failure.
bool writeFileAtomically(const std::string& path, const std::string& text);

// Removes the temporary files that writeFileAtomically(path, ...) leaves when
// killed ("NAME.XXXXXX" beside the file it replaces, six letters or digits),
// and nothing else. The caller holds path's FileLock, so none is live.
void removeStaleTemporaries(const std::string& path);

// Reads a whole file. Missing: false with missing set; unreadable: false.
bool readWholeFile(const std::string& path, std::string& text, bool& missing);

}  // namespace platform::desktop

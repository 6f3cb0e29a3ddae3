// Desktop store: the registry as a readable text file, registry.txt in the
// machine folder, written atomically (temporary file in the same folder,
// synced, renamed over the old one, folder synced), so a crash leaves either
// the old or the new text, never a mix.
//
// A file that cannot be read, or that the registry finds damaged, is
// reported once on standard error with its path (and line), and is never
// overwritten: every later save is refused.
#pragma once

#include <string>

#include "core/host/store.h"

namespace platform::desktop {

class DesktopStore : public HostStore {
public:
    explicit DesktopStore(const std::string& machineFolder);
    LoadResult loadRegistry(std::string& text) override;
    bool saveRegistry(const std::string& text) override;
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

// Reads a whole file. Missing: false with missing set; unreadable: false.
bool readWholeFile(const std::string& path, std::string& text, bool& missing);

}  // namespace platform::desktop

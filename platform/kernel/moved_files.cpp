/*
 * Records moves by current host path and undoes them on request, under one lock.
 */
#include "kernel/moved_files.h"

#include <sys/stat.h>

#include "kernel/drive_files.h"

namespace platform {

void MovedFiles::noteMove(const std::string& fromHost, const std::string& toHost) {
    std::lock_guard<std::mutex> guard(lock_);
    std::string original = fromHost;
    if (auto known = originals_.find(fromHost); known != originals_.end()) {
        original = known->second;
        originals_.erase(known);
    }
    // Chained moves keep the first name: A to B, then B to C, leaves C -> A. Moving C to A then
    // leaves no note.
    if (original != toHost) originals_[toHost] = original;
}

void MovedFiles::putBack() {
    std::lock_guard<std::mutex> guard(lock_);
    const Drive& drive = machine().service<Drive>();
    for (const auto& [now, before] : originals_) {
        struct stat taken;
        if (!drivefiles::stat(drive, before, taken)) drivefiles::rename(drive, now, before);
    }
    originals_.clear();
}

}  // namespace platform

#include "kernel/moved_files.h"

#include <sys/stat.h>

#include <cstdio>

namespace platform {

void MovedFiles::noteMove(const std::string& fromHost, const std::string& toHost) {
    std::lock_guard<std::mutex> guard(lock_);
    std::string original = fromHost;
    if (auto known = originals_.find(fromHost); known != originals_.end()) {
        original = known->second;
        originals_.erase(known);
    }
    if (original != toHost) originals_[toHost] = original;
}

void MovedFiles::putBack() {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& [now, before] : originals_) {
        struct stat taken;
        if (::lstat(before.c_str(), &taken) != 0) std::rename(now.c_str(), before.c_str());
    }
    originals_.clear();
}

}  // namespace platform

/*
 * Counts holds per device and inode in a shared table, so a file is open while its count is above
 * zero. Each hold adds one when built and takes one off when released.
 */
#include "kernel/open_files.h"

#include <sys/stat.h>

namespace platform {

OpenFileHold::OpenFileHold(int descriptor) {
    struct stat info {};
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0) return;
    table_ = machine().service<OpenFiles>().table();
    identity_ = {info.st_dev, info.st_ino};
    std::lock_guard<std::mutex> guard(table_->lock);
    ++table_->holds[identity_];
}

OpenFileHold::~OpenFileHold() { release(); }

// Moving empties the source's table pointer, so its destructor releases nothing and the count
// stays unchanged.
OpenFileHold::OpenFileHold(OpenFileHold&& other) noexcept
    : table_(std::move(other.table_)), identity_(other.identity_) {}

OpenFileHold& OpenFileHold::operator=(OpenFileHold&& other) noexcept {
    if (this != &other) {
        release();
        table_ = std::move(other.table_);
        identity_ = other.identity_;
    }
    return *this;
}

void OpenFileHold::release() {
    if (!table_) return;
    {
        std::lock_guard<std::mutex> guard(table_->lock);
        auto found = table_->holds.find(identity_);
        // The entry goes with its last hold, because isOpen tests only for presence.
        if (found != table_->holds.end() && --found->second == 0) table_->holds.erase(found);
    }
    table_.reset();
}

bool OpenFiles::isOpen(const std::string& hostPath) const {
    struct stat info {};
    if (::stat(hostPath.c_str(), &info) != 0) return false;
    std::lock_guard<std::mutex> guard(table_->lock);
    return table_->holds.count({info.st_dev, info.st_ino}) != 0;
}

}  // namespace platform

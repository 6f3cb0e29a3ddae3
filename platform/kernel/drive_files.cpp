/*
 * Performs each file operation in two steps: placeOf() walks from the drive's root to the folder
 * holding the last name, keeping a descriptor of it, and then an *at() call acts on that name
 * within the folder. Because the descriptor stands for the folder itself, renaming or replacing a
 * folder on the way cannot redirect the second step. The Place must therefore live until that call
 * returns.
 */
#include "kernel/drive_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "kernel/descriptor_shortage.h"

namespace platform::drivefiles {

namespace {

// A descriptor as an open gave it; a failure for want of descriptors is said.
int noted(int fd) {
    // noteOpenFailure() leaves errno alone, so the caller can still read the reason.
    if (fd < 0) noteOpenFailure(errno);
    return fd;
}

// Owns one descriptor, with -1 for none. It can be moved but not copied, so no descriptor is
// closed twice.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            // Destructors run after a failed call but before the caller reads errno, and close()
            // could overwrite the reason.
            const int reason = errno;
            ::close(fd_);
            errno = reason;
        }
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        // After the swap the other object holds the old descriptor and closes it; in placeOf()
        // that frees each parent folder once its child is open.
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// The folder that holds the last name, opened beneath the root with no
// link followed, and that name ("." for the root itself).
struct Place {
    Descriptor folder;
    std::string name;
};

bool placeOf(const Drive& drive, const std::string& hostPath, Place& place) {
    const std::string& root = drive.hostRoot();
    const bool isRoot = hostPath == root;
    // With root "/data/c", "/data/c/WINDOWS/a.ini" passes: the loop opens WINDOWS, and "a.ini" is
    // left as the name.
    const bool beneath = hostPath.size() > root.size() + 1 && hostPath.compare(0, root.size(), root) == 0 &&
                         hostPath[root.size()] == '/';
    if (!isRoot && !beneath) {
        errno = EXDEV;
        return false;
    }
    const std::string below(isRoot ? std::string_view(".") : std::string_view(hostPath).substr(root.size() + 1));
    // O_PATH needs no read permission on the folder. The root is opened without O_NOFOLLOW, so it
    // may itself be a link.
    Descriptor folder(noted(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)));
    if (folder.get() < 0) return false;
    size_t start = 0;
    for (size_t slash = below.find('/'); slash != std::string::npos; slash = below.find('/', start)) {
        const std::string part = below.substr(start, slash - start);
        start = slash + 1;
        if (part.empty()) continue;
        if (part == "..") {
            errno = EXDEV;
            return false;
        }
        Descriptor next(noted(::openat(folder.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)));
        if (next.get() < 0) return false;
        folder = std::move(next);
    }
    place.name = below.substr(start);
    // A trailing slash leaves an empty name, and ".." would act outside the opened folder; both
    // are refused.
    if (place.name.empty() || place.name == "..") {
        errno = EXDEV;
        return false;
    }
    place.folder = std::move(folder);
    return true;
}

}  // namespace

int open(const Drive& drive, const std::string& hostPath, int flags, mode_t mode) {
    Place place;
    if (!placeOf(drive, hostPath, place)) return -1;
    return noted(::openat(place.folder.get(), place.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
}

bool stat(const Drive& drive, const std::string& hostPath, struct stat& info) {
    Place place;
    return placeOf(drive, hostPath, place) &&
           ::fstatat(place.folder.get(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool remove(const Drive& drive, const std::string& hostPath, bool folder) {
    Place place;
    return placeOf(drive, hostPath, place) &&
           ::unlinkat(place.folder.get(), place.name.c_str(), folder ? AT_REMOVEDIR : 0) == 0;
}

bool rename(const Drive& drive, const std::string& fromHostPath, const std::string& toHostPath) {
    Place from, to;
    // Both places are found before anything changes, and the first failure stops the chain with
    // its errno.
    return placeOf(drive, fromHostPath, from) && placeOf(drive, toHostPath, to) &&
           ::renameat(from.folder.get(), from.name.c_str(), to.folder.get(), to.name.c_str()) == 0;
}

bool makeFolder(const Drive& drive, const std::string& hostPath) {
    Place place;
    return placeOf(drive, hostPath, place) && ::mkdirat(place.folder.get(), place.name.c_str(), 0777) == 0;
}

}  // namespace platform::drivefiles

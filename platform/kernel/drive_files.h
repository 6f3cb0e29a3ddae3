// Host file operations on the paths that Drive::resolve() gives, done so that
// the kernel keeps them beneath drive C:'s root.
//
// Each folder on the way is opened from the root down with O_NOFOLLOW, and
// the last name is acted on relative to its folder without following it. A
// link that appeared after the resolution (a folder swapped for a link in
// between) makes the operation fail (ELOOP or ENOTDIR) instead of leading
// out of the drive. Paths outside the root fail with EXDEV.
//
// Each call answers like the host call it stands for (-1 or false with errno
// set). Thread-safe: no state of their own.
#pragma once

#include <sys/stat.h>

#include <string>

#include "kernel/drive.h"

namespace platform::drivefiles {

// open(2) of the last name with O_NOFOLLOW added: a descriptor, or -1.
int open(const Drive& drive, const std::string& hostPath, int flags, mode_t mode = 0);
// lstat(2): the name itself.
bool stat(const Drive& drive, const std::string& hostPath, struct stat& info);
// unlink(2), or rmdir(2) for a folder; a link goes itself, never its target.
bool remove(const Drive& drive, const std::string& hostPath, bool folder);
// rename(2) of the name itself (a link is moved as a link).
bool rename(const Drive& drive, const std::string& fromHostPath, const std::string& toHostPath);
bool makeFolder(const Drive& drive, const std::string& hostPath);

}  // namespace platform::drivefiles

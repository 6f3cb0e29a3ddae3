// Files that cannot be opened for want of a file descriptor.
//
// An open that fails with EMFILE (this process is at its limit, ulimit -n)
// or ENFILE (the system's table is full) looks to the program like a file
// that is missing or cannot be opened, and the program says so: "media
// files not found" for media that are there. The platform knows the cause:
// every place that opens a file or folder for the machine passes a failure's
// errno here, and the first shortage is said on standard error, once per
// process; other errors pass silently.
//
// Thread-safe. errno is left as it was.
#pragma once

namespace platform {

void noteOpenFailure(int error);

}  // namespace platform

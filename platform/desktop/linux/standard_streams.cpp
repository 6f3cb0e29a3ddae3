#include "desktop/linux/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::desktop {

namespace {

bool isClosed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

}  // namespace

void reopenClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (!isClosed(fd)) continue;
        // The lower ones are open by now, so open() takes fd itself. Kept
        // across exec, as standard streams are, for the programs this starts.
        if (::open("/dev/null", O_RDWR) < 0) return;
    }
}

}  // namespace platform::desktop

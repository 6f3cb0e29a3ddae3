/*
 * Finds xdg-open on the search path and starts it through two forks, so that the handler is a
 * grandchild the caller need not wait for. The parent collects the short-lived middle child, whose
 * exit code tells whether the second fork worked.
 */
#include "desktop/xdg/xdg_shell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform::desktop {

namespace {

std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With <= an empty last entry still ends the loop normally, since start then becomes size + 1.
    // Empty entries are skipped, so they do not stand for the current folder.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            std::string candidate = folder + "/" + program;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

}  // namespace

bool DesktopShell::openAddress(const std::string& address) {
    const std::string program = findOnPath("xdg-open");
    if (program.empty()) return false;
    // Everything the children need is made before fork: after it only
    // async-signal-safe calls are allowed.
    char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(address.c_str()), nullptr};
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const pid_t handler = fork();
        if (handler == 0) {
            setsid();
            int devNull = open("/dev/null", O_RDONLY);
            if (devNull >= 0) dup2(devNull, STDIN_FILENO);
            execv(program.c_str(), argv);
            // Unlike exit, _exit neither flushes stdio buffers copied from the parent nor runs its
            // exit handlers.
            _exit(127);
        }
        _exit(handler < 0 ? 1 : 0);
    }
    int status = 0;
    // A signal can interrupt the wait; giving up then would leave a zombie and a meaningless
    // status.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform::desktop

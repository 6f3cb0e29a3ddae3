/*
 * Turns a failed open's error number into one message on standard error, worded by whether the
 * process limit or the system's table ran out.
 */
#include "kernel/descriptor_shortage.h"

#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace platform {

void noteOpenFailure(int error) {
    if (error != EMFILE && error != ENFILE) return;
    // Descriptors are the process's, so the note is too.
    static std::atomic<bool> said{false};
    // exchange() sets the flag and returns its old value in one step, so of several threads
    // failing together just one sees false and prints.
    if (said.exchange(true)) return;
    // getrlimit() and fprintf() may change errno, which the caller may still need for its own
    // answer.
    const int kept = errno;
    struct rlimit limit {};
    if (error == EMFILE && ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        std::fprintf(stderr,
                     "mireval: out of file descriptors: this process may have at most %llu files open at once "
                     "(ulimit -n), so a file it needs could not be opened; raise that limit\n",
                     static_cast<unsigned long long>(limit.rlim_cur));
    else if (error == EMFILE)
        std::fprintf(stderr,
                     "mireval: out of file descriptors: this process is at its limit of open files (ulimit -n), "
                     "so a file it needs could not be opened; raise that limit\n");
    else
        std::fprintf(stderr,
                     "mireval: out of file descriptors: the system's table of open files is full, so a file "
                     "this process needs could not be opened\n");
    errno = kept;
}

}  // namespace platform

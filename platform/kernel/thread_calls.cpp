// CreateThread and the calls on thread handles.
#include "kernel/thread_object.h"

using platform::KernelObjects;
using platform::ThreadObject;

namespace {
KernelObjects& objects() { return platform::machine().service<KernelObjects>(); }

// The shared pointer returned keeps the thread object alive for the rest of the call. A handle
// that is not a thread's sets the last error here, so callers only have to return their own
// failure value.
std::shared_ptr<ThreadObject> threadBehind(HANDLE handle) {
    auto thread = objects().find<ThreadObject>(handle);
    if (!thread) SetLastError(ERROR_INVALID_HANDLE);
    return thread;
}
}  // namespace

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                           DWORD creationFlags, LPDWORD threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The thread is remembered, listed in ProgramThreads and given its handle before launch(), so
    // nothing can run that the end of the entry point does not know about.
    KernelObjects& table = objects();
    auto thread = std::make_shared<ThreadObject>(table.sync(), table.generation(), table.newThreadId(), start, parameter,
                                                 (creationFlags & CREATE_SUSPENDED) != 0);
    table.remember(thread);
    platform::machine().service<platform::ProgramThreads>().add(thread);
    HANDLE handle = table.add(thread);
    if (threadId) *threadId = thread->id();
    // Launched last: the routine may start before CreateThread returns, and by then the id is
    // already written to threadId. A suspended thread is launched as well; its host thread waits
    // inside body().
    thread->launch();
    return handle;
}

DWORD WINAPI ResumeThread(HANDLE handle) {
    auto thread = threadBehind(handle);
    return thread ? thread->resume() : static_cast<DWORD>(-1);
}

// Priorities are kept for the program to read back; host threads run at the
// host's normal priority, as an unprivileged process cannot raise its own.
BOOL WINAPI SetThreadPriority(HANDLE handle, int priority) {
    auto thread = threadBehind(handle);
    if (!thread) return FALSE;
    // Besides the two extremes only the range from lowest to highest, -2 to 2, is accepted. A
    // value such as 3 fails and leaves the stored priority as it was.
    const bool known = priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL ||
                       (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST);
    if (!known) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    thread->setPriority(priority);
    return TRUE;
}

int WINAPI GetThreadPriority(HANDLE handle) {
    auto thread = threadBehind(handle);
    return thread ? thread->priority() : THREAD_PRIORITY_ERROR_RETURN;
}

BOOL WINAPI GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    auto thread = threadBehind(handle);
    if (!thread || !exitCode) {
        // Set only for a null pointer with a valid handle; for a bad handle threadBehind() has
        // already set ERROR_INVALID_HANDLE, which must not be overwritten.
        if (thread) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *exitCode = thread->exitCode();
    return TRUE;
}

DWORD WINAPI GetCurrentThreadId() { return platform::currentThreadId(objects()); }

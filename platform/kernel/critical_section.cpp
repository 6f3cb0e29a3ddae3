// Critical sections: a recursive host mutex behind the program's structure.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "win/kernel.h"

namespace {
std::recursive_mutex& lockOf(LPCRITICAL_SECTION section, const char* call) {
    if (!section || !section->Lock) {
        // Windows would crash on a section never initialised; say where.
        std::fprintf(stderr, "platform: %s on a critical section that was never initialised\n", call);
        std::abort();
    }
    return *static_cast<std::recursive_mutex*>(section->Lock);
}
}  // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) { section->Lock = new std::recursive_mutex; }

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) { lockOf(section, "EnterCriticalSection").lock(); }

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    return lockOf(section, "TryEnterCriticalSection").try_lock() ? TRUE : FALSE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) { lockOf(section, "LeaveCriticalSection").unlock(); }

// Deleting a section that was never initialised (still zeroed) does nothing.
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
    if (!section) return;
    delete static_cast<std::recursive_mutex*>(section->Lock);
    section->Lock = nullptr;
}

// crt calendar time from the host clock.
#include "core/machine.h"
#include "win/crt.h"

namespace crt {

time_t time(time_t* result) {
    const time_t now = platform::machine().host().clock->calendarTime();
    if (result) *result = now;
    return now;
}

// The result sits in one buffer per thread, so the next call on the same thread overwrites it.
// Null input or a failed conversion gives null.
tm* gmtime(const time_t* when) {
    thread_local tm broken;
    if (!when || !gmtime_r(when, &broken)) return nullptr;
    return &broken;
}

size_t strftime(char* buffer, size_t size, const char* format, const tm* when) {
    if (!buffer || !format || !when || size == 0) return 0;
    return std::strftime(buffer, size, format, when);
}

}  // namespace crt

/*
 * Counts presents and replaces the named file's one line with the running total, from counted() at
 * most once per period.
 */
#include "desktop/diagnostics/present_count.h"

#include <cstdio>
#include <cstdlib>

namespace platform::desktop {

PresentCount::PresentCount() {
    if (const char* file = std::getenv("MIREVAL_PRESENT_COUNT"); file && *file) file_ = file;
}

void PresentCount::counted(uint32_t now) {
    ++presents_;
    // Unsigned subtraction stays right when the milliseconds wrap: 200 less 4294967196 is 300,
    // still under 500.
    if (file_.empty() || now - written_ < period) return;
    written_ = now;
    write(now);
}

void PresentCount::write(uint32_t now) const {
    if (file_.empty() || presents_ == 0) return;
    if (FILE* out = std::fopen(file_.c_str(), "w")) {
        std::fprintf(out, "%llu %u\n", static_cast<unsigned long long>(presents_), now);
        std::fclose(out);
    }
}

}  // namespace platform::desktop

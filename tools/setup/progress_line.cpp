/*
 * Prints progress with an estimate of the time left. update() decides whether a write is due, by
 * time on a terminal and by tenths elsewhere, and write() formats it. end() comes last, as a
 * terminal line stays without its newline until then.
 */
#include "progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace setup {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto rewriteInterval = std::chrono::milliseconds(200);

std::string minutesAndSeconds(double seconds) {
    const long whole = std::lround(std::max(seconds, 0.0));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

ProgressLine::ProgressLine(std::string what, std::FILE* out)
    : what_(std::move(what)), out_(out), terminal_(isatty(fileno(out)) != 0), start_(Clock::now()),
      lastWrite_(start_) {}

void ProgressLine::write(double fraction) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    // Cut, not rounded: 0.999 shows 99, and 100 waits for 1.0.
    const int percent = static_cast<int>(fraction * 100);
    // Assumes a steady pace: 30 s for 0.25 leave 30 * 0.75 / 0.25 = 90 s, shown as 1:30. The first
    // hundredth gives no estimate, which also keeps zero out of the division.
    std::string left = fraction > 0.01 ? minutesAndSeconds(elapsed * (1 - fraction) / fraction) + " left" : "";
    if (terminal_)
        std::fprintf(out_, "\r%s: %3d %%%s%s\033[K", what_.c_str(), percent, left.empty() ? "" : ", ", left.c_str());
    else
        std::fprintf(out_, "%s: %d %%%s%s\n", what_.c_str(), percent, left.empty() ? "" : ", ", left.c_str());
    std::fflush(out_);
    open_ = terminal_;
}

void ProgressLine::update(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    const Clock::time_point now = Clock::now();
    if (terminal_) {
        if (now - lastWrite_ < rewriteInterval) return;
        lastWrite_ = now;
        write(fraction);
        return;
    }
    const int tenths = static_cast<int>(fraction * 10);
    // 0.35 gives 3, printed once; the full ten tenths are left to end().
    if (tenths <= tenthsShown_ || tenths >= 10) return;
    tenthsShown_ = tenths;
    write(fraction);
}

void ProgressLine::end(bool done) {
    if (done) write(1.0);
    if (open_) std::fputc('\n', out_);
    std::fflush(out_);
    open_ = false;
}

}  // namespace setup

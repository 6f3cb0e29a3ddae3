// The conversion's progress: on a terminal one line, rewritten in place
// about five times a second, with the percentage done and the time left;
// elsewhere (a log, a pipe) one line at each tenth.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace setup {

class ProgressLine {
public:
    // What is being done ("converting clip.mp4"), written to `out`.
    ProgressLine(std::string what, std::FILE* out);
    // fraction in [0, 1].
    void update(double fraction);
    // Ends the line: 100 % when done, else as it stands.
    void end(bool done);

private:
    void write(double fraction);

    std::string what_;
    std::FILE* out_;
    bool terminal_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastWrite_;
    int tenthsShown_ = 0;
    bool open_ = false;
};

}  // namespace setup

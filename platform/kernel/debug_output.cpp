/*
 * Stores each debug text under a lock and then, with the lock released, echoes it to standard
 * error if asked. Readers get a copy of the list.
 */
#include "kernel/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win/kernel.h"

namespace platform {

void DebugOutput::write(const std::string& text) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        texts_.push_back(text);
    }
    if (!echo_) return;
    // An empty text also gets the newline, so its echo still ends a line.
    const bool endsLine = !text.empty() && text.back() == '\n';
    std::fprintf(stderr, "[debug] %s%s", text.c_str(), endsLine ? "" : "\n");
}

std::vector<std::string> DebugOutput::texts() const {
    std::lock_guard<std::mutex> guard(lock_);
    return texts_;
}

}  // namespace platform

void WINAPI OutputDebugStringA(LPCSTR text) {
    if (text) platform::machine().service<platform::DebugOutput>().write(text);
}

// A window another program gives the saver to draw into: a screen-saver
// daemon or a screen locker creates it, hands its id over and ends the
// saver with SIGTERM.
//
// The host takes the id from `-window-id ID` on the command line (exactly
// that argument, followed by the id; a host extension, read before the
// program sees its line, which then holds `/s` in its place), or from
// XSCREENSAVER_WINDOW when the program's line asks for a run with /s. An id
// is decimal, or hex after 0x. Every other argument keeps its meaning for
// the program (`-root` is still its /r).
//
// Contract: pure; main thread, before the machine is set up.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::desktop {

struct LaunchRequest {
    std::vector<std::string> arguments;  // for the program, after its path
    std::optional<uint32_t> givenWindow;
    std::string error;                   // one line for standard error; the run does not start
};

// `windowVariable` is XSCREENSAVER_WINDOW's value, or null. `runsSaver`
// says whether a command line of the program made of these arguments asks
// for a run with /s.
LaunchRequest readLaunchRequest(int argc, char** argv, const char* windowVariable,
                                const std::function<bool(const std::vector<std::string>&)>& runsSaver);

// A window id: decimal, or hex after 0x (either case); nothing for any other
// text, 0 or an id beyond 32 bits.
std::optional<uint32_t> parseWindowId(const std::string& text);

}  // namespace platform::desktop

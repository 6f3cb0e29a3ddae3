/*
 * Splits the host's arguments into those passed on to the program and the id of a window to draw
 * into. readLaunchRequest looks at the command line first and turns to the environment value only
 * when no window was given there; both texts go through parseWindowId. A bad id from either source
 * fills the error instead of the window.
 */
#include "desktop/launch/given_window.h"

#include <cctype>
#include <cstring>

namespace platform::desktop {

namespace {

constexpr char windowSwitch[] = "-window-id";
constexpr char idForm[] = "decimal, or hex with 0x";

}  // namespace

std::optional<uint32_t> parseWindowId(const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // Ten digits hold the largest 32-bit id, 4294967295, and even ten hex digits fit the 64-bit
    // sum, so the range check below sees the true value. "0x" alone is not taken as hex and fails
    // on its x.
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        const auto u = static_cast<unsigned char>(c);
        if (hex ? !std::isxdigit(u) : !std::isdigit(u)) return std::nullopt;
        const int digit = std::isdigit(u) ? c - '0' : std::tolower(u) - 'a' + 10;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    }
    if (value == 0 || value > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(value);
}

LaunchRequest readLaunchRequest(int argc, char** argv, const char* windowVariable,
                                const std::function<bool(const std::vector<std::string>&)>& runsSaver) {
    LaunchRequest request;
    for (int i = 1; i < argc; ++i) {
        // Once a window is set, a further -window-id goes to the program like other arguments.
        if (request.givenWindow || std::strcmp(argv[i], windowSwitch) != 0) {
            request.arguments.emplace_back(argv[i]);
            continue;
        }
        const std::optional<uint32_t> id = i + 1 < argc ? parseWindowId(argv[i + 1]) : std::nullopt;
        if (!id) {
            // Built by appending: GCC 12 sees a false overlap in "..." + std::string.
            std::string given = "nothing";
            if (i + 1 < argc) given = std::string("\"").append(argv[i + 1]).append("\"");
            request.error = std::string(windowSwitch).append(" needs the id of a window (").append(idForm)
                                .append("), not ").append(given);
            return request;
        }
        request.givenWindow = id;
        request.arguments.emplace_back("/s");
        ++i;
    }
    // runsSaver is asked last, with the final arguments, and only when a non-empty variable could
    // matter.
    if (request.givenWindow || !windowVariable || !*windowVariable || !runsSaver(request.arguments)) return request;
    request.givenWindow = parseWindowId(windowVariable);
    if (!request.givenWindow)
        request.error = std::string("XSCREENSAVER_WINDOW=").append(windowVariable)
                            .append(" is not the id of a window (").append(idForm).append(")");
    return request;
}

}  // namespace platform::desktop

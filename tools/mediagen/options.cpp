/*
 * Stores the command line as a map from option name to raw text, and converts a value only when a
 * getter asks for it. parse has to run first; a name that was not given yields the caller's
 * fallback, which is not range-checked. The numeric getters print the problem and return false, so
 * their result must be tested.
 */
#include "mediagen/options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace mediagen {

namespace {
bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}
}  // namespace

bool Options::parse(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                    const std::vector<std::string>& switches) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (contains(switches, name)) {
            // The empty text only marks the switch as present.
            values_[name] = "";
        } else if (contains(valued, name) && i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, and a repeated option keeps its
            // last value. A valued option at the very end has nothing to take and ends in the
            // error branch.
            values_[name] = args[++i];
        } else {
            std::fprintf(stderr, "mireval-mediagen: unexpected argument \"%s\"\n", name.c_str());
            return false;
        }
    }
    return true;
}

std::string Options::text(const std::string& name, const std::string& fallback) const {
    auto found = values_.find(name);
    return found == values_.end() ? fallback : found->second;
}

bool Options::number(const std::string& name, int fallback, int low, int high, int& out) const {
    auto found = values_.find(name);
    if (found == values_.end()) {
        out = fallback;
        return true;
    }
    char* end = nullptr;
    long value = std::strtol(found->second.c_str(), &end, 10);
    // The empty test is needed because strtol on "" also stops at a terminating zero; *end catches
    // trailing text such as "12x".
    if (found->second.empty() || *end || value < low || value > high) {
        std::fprintf(stderr, "mireval-mediagen: %s wants a number from %d to %d\n", name.c_str(), low, high);
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool Options::size(const std::string& name, int fallbackWidth, int fallbackHeight, int& width,
                   int& height) const {
    auto found = values_.find(name);
    width = fallbackWidth;
    height = fallbackHeight;
    if (found == values_.end()) return true;
    int w = 0, h = 0;
    char tail = 0;
    // The extra %c detects trailing text: "320x240" converts 2 items, "320x240p" converts 3 and
    // "320" only 1.
    if (std::sscanf(found->second.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 || w > 4096 ||
        h > 4096 || w % 2 || h % 2) {
        std::fprintf(stderr, "mireval-mediagen: %s wants WxH, even sides from 16 to 4096\n", name.c_str());
        return false;
    }
    width = w;
    height = h;
    return true;
}

}  // namespace mediagen

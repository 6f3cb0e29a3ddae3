// Splitting the text of a settings file into its lines.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The lines of a text, split at '\n' and without it; a last line end starts
// no further line. A '\r' before the '\n' is kept: whether a file may have
// CR LF ends is for its reader to say.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace platform

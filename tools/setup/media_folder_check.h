// What an install from a ready media folder (--media DIR) checks first, so
// that a folder the saver cannot play is refused with the reason instead of
// installed: screen0.dat an AVI whose video a decompressor of the machine
// takes, screen1.dat an AVI with a sound stream that holds sound, and every
// menu picture and the logo a TGA the saver's loader reads in full.
#pragma once

#include <string>

namespace setup {

// Needs the machine (its installed decompressors). On failure, error is
// "PATH: reason" for the first file that is wrong.
bool checkMediaFolder(const std::string& folder, std::string& error);

}  // namespace setup

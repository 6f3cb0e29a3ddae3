// SDL key codes to the virtual key codes the program reads.
#pragma once

#include "win/types.h"

namespace platform::desktop {

// 0 for keys the program never hears of.
UINT virtualKeyFor(int sdlKeycode);

}  // namespace platform::desktop

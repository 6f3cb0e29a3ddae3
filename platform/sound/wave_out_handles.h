// The machine's open wave-out handles, as the mixer calls (and tests) ask
// after them. Any thread.
#pragma once

#include "win/mmsystem.h"

namespace platform {

// Whether the handle is an open wave-out device.
bool waveOutIsOpen(HWAVEOUT waveOut);

}  // namespace platform

// The power-settings guard: a screen saver that would start no earlier than
// the monitor powers off has nothing to show.
#pragma once

// True when monitor power-off is on and its timeout is no longer than the
// screen-saver timeout. A value that cannot be read counts as off, or as 0.
bool powerOffFirst();

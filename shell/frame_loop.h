// The main thread's loop while a session runs: every queued message first,
// then one composed and presented frame whenever the queue is empty. The
// pace comes from the frame fetch, not from a clock.
#pragma once

#include "shell/media_track.h"

// The tracks played one after the other: the video track alone.
constexpr int playOrder[] = {videoTrack};

// Returns when WM_QUIT is taken from the queue.
void runFrameLoop();

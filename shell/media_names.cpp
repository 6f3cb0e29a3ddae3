#include "shell/media_names.h"

#include <windows.h>

#include <cstring>

#include "shell/media_track.h"

void renameForPlayback(MediaTrack* track, bool isVideo) {
    char* path = track->playPath;
    char* extension = std::strrchr(path, '.');
    if (!extension) extension = path + std::strlen(path);
    // The new extension with its terminator must fit behind the dot. A path
    // too long for it keeps its stored name and opens under it.
    size_t room = sizeof(track->playPath) - static_cast<size_t>(extension - path);
    if (room <= 4) return;
    std::memcpy(extension, isVideo ? ".avi" : ".wav", 5);
    MoveFileA(track->storedPath, track->playPath);
}

void restoreMediaName(MediaTrack* track) { MoveFileA(track->playPath, track->storedPath); }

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
    if (MoveFileA(track->storedPath, track->playPath)) return;
    // A stored file that could not be moved (a leftover holds the playing
    // name, or the folder may not be changed) is the one that plays, under
    // its stored name; a leftover plays only when no stored file is there.
    if (GetFileAttributesA(track->storedPath) != INVALID_FILE_ATTRIBUTES)
        std::memcpy(track->playPath, track->storedPath, sizeof(track->playPath));
}

void restoreMediaName(MediaTrack* track) { MoveFileA(track->playPath, track->storedPath); }

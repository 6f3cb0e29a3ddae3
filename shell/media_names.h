// The media files' two names: stored (screen%i.dat) between runs, playing
// (.avi, .wav) while the screen saver runs.
#pragma once

struct MediaTrack;

// Changes playPath's extension to ".avi" (video) or ".wav" and moves the
// file there. A missing stored file is no failure: a file left under its
// playing name by a run that did not end still opens. When the stored file
// is there but cannot be moved, playPath becomes the stored name, so that
// the stored file plays and its rename back changes nothing.
void renameForPlayback(MediaTrack* track, bool isVideo);
// Moves the file back to its stored name; a track whose names were never
// formed simply fails to move.
void restoreMediaName(MediaTrack* track);

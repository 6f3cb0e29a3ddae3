// Opening the two media tracks on a worker thread, so that the saver window
// keeps answering while a media file opens slowly (a stalled network share,
// a slow disk).
//
// The worker does the start-up's track step in its order: track 0 moved to
// its playing name and opened, then track 1; track 1 is not touched when
// track 0 fails, and a failure closes every track reached again. It works on
// records of its own; they reach mediaTracks only on the main thread.
//
// Contract (all calls on the main thread, in this order):
// - startTrackOpening() starts the worker; null when the job cannot be
//   allocated. When no thread can be started the open has already run on
//   the calling thread as it returns.
// - trackOpeningThread() is signalled once the open is done (null when it
//   ran on the calling thread).
// - Then exactly one of:
//   - finishTrackOpening(), once the open is done: the records become
//     mediaTracks; true when both tracks opened;
//   - abandonTrackOpening(), when the session has ended first: mediaTracks
//     get the tracks' names only, so that the common end moves back what
//     was moved, and the open becomes the worker's. The worker moves no
//     file after this (each move is made under the lock the abandonment
//     takes), closes whatever it opened itself when its open returns, and
//     frees the job. An open that was done by then is closed here.
//   Either frees the job or hands it to the worker; it is not used again.
#pragma once

#include <windows.h>

struct MediaTrack;
struct TrackOpening;

TrackOpening* startTrackOpening(const char* mediaPath);
HANDLE trackOpeningThread(const TrackOpening* job);
bool finishTrackOpening(TrackOpening* job);
void abandonTrackOpening(TrackOpening* job);

// The sound track first, as the wind-up closes them, then the video track;
// only those up to `last`.
void closeMediaTracks(MediaTrack* tracks, int last);

// Opening, fetching from, drawing and closing the video track.
//
// The frame loop moves the video track's `current` on by one frame per pass
// (back to `start` at `end`), fetches that frame and draws the composed
// frame; the fetch paces the loop to at least 45 ms per frame. All on the
// main thread.
#pragma once

#include <windows.h>

#include "shell/media_track.h"

// Opens the track's playPath and its video stream with a frame decoder and a
// DrawDib context (a missing decompressor does not fail the open: the fetches
// then return null). The AVIFileOpenA error comes back unchanged; a file
// without a video stream gives E_FAIL. What was acquired before a failure is
// left for closeTrack. The sound track opens in sound/sound_track.h.
HRESULT openTrack(MediaTrack* track);

// The decoded frame at `current` (a packed DIB owned by the frame decoder,
// valid until the next fetch or the close), or null. Does not move `current`.
// Lasts at least 45 ms when the track has a frame decoder.
BITMAPINFOHEADER* fetchFrame(MediaTrack* track);

// Stretches a packed DIB onto `destination` of `dc` with the track's DrawDib
// context. A null DIB draws nothing.
void drawFrame(HDC dc, const RECT* destination, BITMAPINFOHEADER* packedDib, MediaTrack* track);

// Releases whatever the track holds. Safe on a track never or partly opened.
void closeTrack(MediaTrack* track);

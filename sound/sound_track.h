// Opening and closing the sound track: the second media file, whose whole
// sound stream the SoundDecoder reads at the open.
#pragma once

#include <windows.h>

#include "shell/media_track.h"

// Opens the track's playPath and reads its first audio stream, format and
// data into the SoundDecoder. The AVIFileOpenA error comes back unchanged; a
// missing or empty stream or a failed read gives E_FAIL, a failed allocation
// E_OUTOFMEMORY. What was acquired before a failure is left for
// closeSoundTrack.
HRESULT openSoundTrack(MediaTrack* track);

// Releases the SoundDecoder's stream, the track's file, then the sound data
// and format (these two not while a streaming thread was left running).
// Safe on a track never or partly opened.
void closeSoundTrack(MediaTrack* track);

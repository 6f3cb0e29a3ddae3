// The sound track's decoding state: the sound stream, its format and the
// whole compressed data, read once when the sound track opens. The
// conversion to PCM that the streaming thread runs joins here later.
#pragma once

#include <windows.h>

#include <cstdint>

struct MediaTrack;

struct SoundDecoder {
    PAVISTREAM soundStream;     // the sound track's first audio stream
    int32_t sourceFormatSize;   // bytes of the stream's format
    WAVEFORMATEX* sourceFormat; // owned block: the format and its extra bytes (at least a whole WAVEFORMATEX)
    int32_t soundStart;         // first sample
    int32_t soundLength;        // samples
    AVISTREAMINFOA soundInfo;   // read as a test that the stream is usable
    uint32_t soundDataSize;     // bytes of all the samples
    BYTE* soundData;            // owned block of soundDataSize bytes
};

// The program's one SoundDecoder; starts zeroed.
extern SoundDecoder soundDecoder;

// openSoundTrack's share, after AVIFileInit and AVIFileOpenA: finds the
// audio stream and reads its format and all its data into soundDecoder.
// E_FAIL for a missing or empty stream or a failed read, E_OUTOFMEMORY when a
// block cannot be allocated; what was acquired stays for closeSoundTrack.
HRESULT openSoundStream(MediaTrack* track);

// closeSoundTrack's share: the stream, then (after the track's file) the two
// blocks. Each only when set, cleared afterwards.
void releaseSoundStream();
void freeSoundData();

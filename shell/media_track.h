// The media tracks: the two AVI files of a run (index 0 the video, index 1
// the sound) with their stored and playing names and the video's state.
#pragma once

#include <windows.h>

#include <cstdint>

struct MediaTrack {
    AVISTREAMINFOA streamInfo;      // the video stream's, read at the open and at every fetch
    char storedName[MAX_PATH + 1];  // "screen%i.dat": the name between runs
    char storedPath[MAX_PATH + 1];  // media folder "\" storedName
    char playPath[MAX_PATH + 1];    // storedPath with ".avi" or ".wav": opened while the saver runs
    int32_t start;                  // first frame of the video stream
    int32_t length;                 // frames of the video stream
    int32_t end;                    // start + length: the first frame after the stream
    int32_t current;                // the frame the next fetch decodes
    uint32_t lastFetchTime;         // the last fetch's duration plus 5 ms
    PAVIFILE file;                  // both tracks
    PAVISTREAM stream;              // video track only (the sound stream is the SoundDecoder's)
    PGETFRAME frameDecoder;         // video track only; absent when no decompressor fits
    HDRAWDIB drawDib;               // video track only
};

constexpr int videoTrack = 0;
constexpr int soundTrack = 1;
constexpr int mediaTrackCount = 2;

// The run's tracks; they start zeroed.
extern MediaTrack mediaTracks[mediaTrackCount];

// Whether a video decompressor for the media's compression is installed.
#pragma once

#include <windows.h>

// The (decompressor handler, compression) pairs the session start-up tries,
// in order, until one is installed.
struct VideoDecoderRow {
    DWORD handler;
    DWORD compression;
};

constexpr VideoDecoderRow videoDecoderTable[] = {
    {mmioFOURCC('d', 'i', 'v', 'x'), mmioFOURCC('d', 'i', 'v', 'x')},
};

// True when an installed decompressor turns an 800 x 600 frame of
// `compression` into 24-bit RGB. Leaves nothing open.
bool probeVideoDecoder(DWORD handler, DWORD compression);

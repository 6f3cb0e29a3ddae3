// The FrameBuffer: the composed frame, a packed device-independent bitmap of
// 800 x 600 at 24 bits, rows bottom-up, followed by a spare tail. The decoded
// video frame is copied in, the menu is blended over it, and DrawDib draws it.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr int32_t frameWidth = 800;
constexpr int32_t frameHeight = 600;
constexpr uint32_t frameBitsPerPixel = 24;
constexpr uint32_t frameRowBytes = 2400;  // 800 * 3, already a multiple of 4
constexpr uint32_t framePixelBytes = frameRowBytes * frameHeight;  // 1440000

// A BITMAPINFO with one colour entry plus the pixel rows, rounded up to 16.
constexpr uint32_t frameBufferSize = (sizeof(BITMAPINFO) + framePixelBytes + 15) / 16 * 16;  // 1440048

struct FrameBuffer {
    BITMAPINFOHEADER header;
    BYTE pixels[framePixelBytes];
    // Rounds the block up to 16 bytes; no pixel lives here.
    BYTE spareTail[frameBufferSize - sizeof(BITMAPINFOHEADER) - framePixelBytes];
};
static_assert(sizeof(FrameBuffer) == 1440048);
static_assert(sizeof(FrameBuffer) == frameBufferSize);

// The header of an 800 x 600 24-bit frame in the given compression, its
// image size that of the uncompressed rows.
BITMAPINFOHEADER frameHeader(DWORD compression);

// Writes the header of an 800 x 600 24-bit BI_RGB frame and blackens the
// pixels: a buffer that no frame has been copied into yet is still a valid frame.
void initFrameBuffer(FrameBuffer* buffer);

// True when `frame` (a packed DIB: header, then rows) has exactly the layout of
// the FrameBuffer: a 40-byte header, 800 x 600, positive height, 24 bits, BI_RGB.
bool frameFitsBuffer(const BITMAPINFOHEADER* frame);

// Copies the header and the 1440000 bytes of rows of a decoded frame into the
// buffer when the frame fits it exactly, and returns true. Any other frame
// (null, another size, depth, compression or header size) is skipped whole and
// the buffer is left as it was: reading its rows could run past the frame, and
// a foreign header would mislead the blend and DrawDib. False then.
bool copyFrameIntoBuffer(FrameBuffer* buffer, const BITMAPINFOHEADER* frame);

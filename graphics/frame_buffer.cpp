/*
 * Builds the fixed frame header, and accepts a decoded frame only when its layout matches, so that
 * the copy can use one constant byte count.
 */
#include "graphics/frame_buffer.h"

#include <cstring>

BITMAPINFOHEADER frameHeader(DWORD compression) {
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = frameWidth;
    header.biHeight = frameHeight;
    header.biPlanes = 1;
    header.biBitCount = frameBitsPerPixel;
    header.biCompression = compression;
    header.biSizeImage = framePixelBytes;
    return header;
}

void initFrameBuffer(FrameBuffer* buffer) {
    std::memset(buffer, 0, sizeof(FrameBuffer));
    buffer->header = frameHeader(BI_RGB);
}

bool frameFitsBuffer(const BITMAPINFOHEADER* frame) {
    return frame && frame->biSize == sizeof(BITMAPINFOHEADER) && frame->biWidth == frameWidth &&
           frame->biHeight == frameHeight && frame->biBitCount == frameBitsPerPixel &&
           frame->biCompression == BI_RGB;
}

bool copyFrameIntoBuffer(FrameBuffer* buffer, const BITMAPINFOHEADER* frame) {
    if (!frameFitsBuffer(frame)) return false;
    // The header is taken over whole, including fields that frameFitsBuffer does not compare, such
    // as biSizeImage.
    std::memcpy(&buffer->header, frame, sizeof(BITMAPINFOHEADER));
    // frame + 1 steps over the 40-byte header to the rows, which follow directly without a colour
    // table.
    std::memcpy(buffer->pixels, frame + 1, framePixelBytes);
    return true;
}

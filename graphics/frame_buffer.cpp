#include "graphics/frame_buffer.h"

#include <cstring>

void initFrameBuffer(FrameBuffer* buffer) {
    std::memset(buffer, 0, sizeof(FrameBuffer));
    BITMAPINFOHEADER& header = buffer->header;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = frameWidth;
    header.biHeight = frameHeight;
    header.biPlanes = 1;
    header.biBitCount = frameBitsPerPixel;
    header.biCompression = BI_RGB;
    header.biSizeImage = framePixelBytes;
}

bool frameFitsBuffer(const BITMAPINFOHEADER* frame) {
    return frame && frame->biSize == sizeof(BITMAPINFOHEADER) && frame->biWidth == frameWidth &&
           frame->biHeight == frameHeight && frame->biBitCount == frameBitsPerPixel &&
           frame->biCompression == BI_RGB;
}

bool copyFrameIntoBuffer(FrameBuffer* buffer, const BITMAPINFOHEADER* frame) {
    if (!frameFitsBuffer(frame)) return false;
    std::memcpy(&buffer->header, frame, sizeof(BITMAPINFOHEADER));
    std::memcpy(buffer->pixels, frame + 1, framePixelBytes);
    return true;
}

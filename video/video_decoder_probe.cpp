/*
 * Asks Video for Windows for a matching decompressor by describing formats, decoding nothing.
 */
#include "video/video_decoder_probe.h"

#include "graphics/frame_buffer.h"

bool probeVideoDecoder(DWORD handler, DWORD compression) {
    BITMAPINFOHEADER input = frameHeader(compression);

    BITMAPINFOHEADER output = input;
    output.biBitCount = frameBitsPerPixel;
    output.biCompression = BI_RGB;
    // 800 x 600 x 24 / 8 = 1,440,000 bytes; 2400-byte rows need no padding.
    output.biSizeImage = DWORD(output.biWidth) * DWORD(output.biHeight) * output.biBitCount / 8;

    HIC decompressor = ICLocate(ICTYPE_VIDEO, handler, &input, &output, ICMODE_DECOMPRESS);
    if (!decompressor) return false;
    // ICLocate returned it open.
    ICClose(decompressor);
    return true;
}

// The TGA loader: decodes a menu picture into an Image of 32-bit pixels with
// alpha, top row first, with the matting over white undone.
#pragma once

#include <windows.h>

#include <cstdint>

// A decoded picture. Pixel word: red in bits 24-31, green 16-23, blue 8-15,
// alpha 0-7 (255 opaque). Row-major, `width` words per row, row 0 on top.
// Loaded once, never changed afterwards; owns its pixel array.
struct Image {
    int32_t translucent = 0;    // 1 once any pixel has an alpha other than 255
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;  // 32 reads four bytes per pixel, anything else three
    uint32_t* pixels = nullptr;

    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};

// The most pixels one picture may have. The format allows 65535 x 65535, and
// since a read past the end of the file counts as 255, a header alone can ask
// for 17 GB. The menu pictures are at most the 800 x 600 screen, so anything
// above 16M pixels is treated like a pixel array that cannot be allocated.
constexpr uint64_t maxTgaPixels = uint64_t(1) << 24;

// Decodes the uncompressed (type 2) or run-length encoded (type 10) true-colour
// TGA file at `path` into a freshly constructed `image`. S_OK or E_FAIL.
HRESULT loadTga(Image* image, const char* path);

/*
 * Converts colours to raw pixel values and back, and reads or writes single pixels at 8, 16, 24
 * and 32 bits. To blend, a caller reads a raw value, unpacks it, mixes the channels, packs the
 * result and writes it. Palette pixels use the same raw form as 24-bit ones, so the palette
 * matters only inside readPixel and writePixel. Neither of these checks coordinates; clipToTarget
 * is there to cut a rectangle to the target first.
 */
#include "display/pixel_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform::detail {

bool isSupportedDepth(int bitsPerPixel) { return bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32; }

bool isPaletteDepth(int bitsPerPixel) { return bitsPerPixel == 8; }

int bytesPerPixel(int bitsPerPixel) { return bitsPerPixel / 8; }

namespace {

// Squaring keeps differences of opposite sign from cancelling out between channels.
int channelDistance(uint32_t a, uint32_t b, int shift) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    return d * d;
}

// Compares red, green and blue with every entry until one matches exactly. The largest distance, 3
// * 255 * 255 = 195075, fits an int, and on a tie the lower index stays.
uint8_t nearestIndex(const uint32_t* palette, uint32_t colour) {
    int best = 0;
    int bestDistance = INT32_MAX;
    for (int i = 0; i < paletteSize && bestDistance != 0; ++i) {
        const int distance = channelDistance(palette[i], colour, 16) + channelDistance(palette[i], colour, 8) +
                             channelDistance(palette[i], colour, 0);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

uint32_t packColour(COLORREF colour, int bitsPerPixel) {
    const uint32_t r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    // The low bits of each channel are dropped: RGB(255, 128, 0) becomes 31, 32, 0 and packs to
    // 0xFC00.
    if (bitsPerPixel == 16) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    // COLORREF keeps red in the low byte, raw pixels keep it in the third, so red 0x0000FF becomes
    // 0xFF0000. 8 bits take this path too.
    return (r << 16) | (g << 8) | b;
}

COLORREF unpackColour(uint32_t raw, int bitsPerPixel) {
    if (bitsPerPixel == 16) {
        // Replicating the top bits into the bottom ones maps 5-bit and 6-bit
        // white to 255, and packs back to the same value.
        const uint32_t r5 = (raw >> 11) & 0x1F, g6 = (raw >> 5) & 0x3F, b5 = raw & 0x1F;
        return RGB((r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2));
    }
    return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
}

uint32_t readPixel(const PixelTarget& target, int x, int y) {
    const uint8_t* p = target.row(y) + static_cast<ptrdiff_t>(x) * bytesPerPixel(target.bitsPerPixel);
    switch (target.bitsPerPixel) {
    // Without a palette the pixel reads as black; the mask drops whatever the entry's top byte
    // holds.
    case 8: return target.palette ? target.palette[p[0]] & 0xFFFFFF : 0;
    case 16: return static_cast<uint32_t>(p[0] | (p[1] << 8));
    // Read byte by byte, since a four-byte read would reach into the next pixel or past the end of
    // the last one.
    case 24: return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    default: {
        uint32_t value;
        std::memcpy(&value, p, 4);
        return value;
    }
    }
}

void writePixel(const PixelTarget& target, int x, int y, uint32_t raw) {
    uint8_t* p = target.row(y) + static_cast<ptrdiff_t>(x) * bytesPerPixel(target.bitsPerPixel);
    switch (target.bitsPerPixel) {
    case 8:
        // Without a palette there is no index to choose, so the write is dropped.
        if (target.palette) p[0] = nearestIndex(target.palette, raw);
        break;
    case 16:
        p[0] = static_cast<uint8_t>(raw);
        p[1] = static_cast<uint8_t>(raw >> 8);
        break;
    case 24:
        p[0] = static_cast<uint8_t>(raw);
        p[1] = static_cast<uint8_t>(raw >> 8);
        p[2] = static_cast<uint8_t>(raw >> 16);
        break;
    default: std::memcpy(p, &raw, 4); break;
    }
}

// Right and bottom are exclusive. On a target 8 wide, -5 to 10 becomes 0 to 8, while 20 to 30
// becomes 20 to 8 and answers false; the rectangle is then inverted and must not be used.
bool clipToTarget(const PixelTarget& target, RECT& rect) {
    rect.left = std::max<LONG>(rect.left, 0);
    rect.top = std::max<LONG>(rect.top, 0);
    rect.right = std::min<LONG>(rect.right, target.width);
    rect.bottom = std::min<LONG>(rect.bottom, target.height);
    return rect.left < rect.right && rect.top < rect.bottom;
}

}  // namespace platform::detail

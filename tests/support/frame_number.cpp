/*
 * Turns a picture back into its number by measuring the mean brightness of each pattern cell as
 * one bit. The low 16 bits are the number, and the whole pattern is rebuilt from them to confirm
 * the rest.
 */
#include "support/frame_number.h"

#include "mediagen/frame_pattern.h"

namespace {

int luminance(const uint8_t* p, int bitsPerPixel) {
    int r, g, b;
    if (bitsPerPixel == 16) {
        unsigned v = p[0] | (p[1] << 8);
        // Scales 5 and 6 bits to 0..255, so that full white gives 255 in either layout and the
        // same thresholds serve all depths.
        r = ((v >> 11) & 31) * 255 / 31;
        g = ((v >> 5) & 63) * 255 / 63;
        b = (v & 31) * 255 / 31;
    } else {
        b = p[0];
        g = p[1];
        r = p[2];
    }
    return (r + 2 * g + b) / 4;
}

}  // namespace

int readFrameNumber(const uint8_t* pixels, int width, int height, int pitch, int bitsPerPixel, bool bottomUp) {
    if (!pixels || width < mediagen::patternColumns * 4 || height < mediagen::patternRows * 4) return -1;
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return -1;
    int bytes = bitsPerPixel / 8;
    uint32_t bits = 0;
    for (int cell = 0; cell < mediagen::patternCells; ++cell) {
        mediagen::CellRect r = mediagen::patternCell(cell, width, height);
        // The cell's middle half: clear of coding artefacts at its edges.
        int qx = (r.x1 - r.x0) / 4, qy = (r.y1 - r.y0) / 4;
        long sum = 0, count = 0;
        for (int y = r.y0 + qy; y < r.y1 - qy; ++y) {
            int memoryRow = bottomUp ? height - 1 - y : y;
            const uint8_t* row = pixels + static_cast<long>(memoryRow) * pitch;
            for (int x = r.x0 + qx; x < r.x1 - qx; ++x, ++count) sum += luminance(row + x * bytes, bitsPerPixel);
        }
        if (count == 0) return -1;
        long mean = sum / count;
        // A mean of 80 or less reads as 0 and 176 or more as 1; one doubtful cell rejects the
        // whole frame.
        if (mean > 80 && mean < 176) return -1;  // neither black nor white
        if (mean >= 176) bits |= 1u << cell;
    }
    uint32_t number = bits & 0xFFFF;
    return mediagen::patternBits(number) == bits ? static_cast<int>(number) : -1;
}

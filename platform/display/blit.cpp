/*
 * Moves rectangles of pixels between targets as plain copies, nearest-pixel stretches and solid
 * fills. A copy clips both rectangles together and then takes the cheapest path that fits: whole
 * rows when no pixel has to change, a word loop for keyed 32-bit pixels, and otherwise a read, key
 * test, conversion and write per pixel. A stretch that changes neither size nor direction is
 * handed to the copy. When source and destination share a pixel pointer, the source block is
 * duplicated first, so that no pixel is read after it was overwritten.
 */
#include "display/blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/pixel_format.h"

namespace platform::detail {

namespace {

uint32_t colourBits(int bitsPerPixel) { return bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFu; }

// The range is tested on the masked value as one number, not channel by channel: with low 0x000000
// and high 0x000100, the value 0x0000FF matches although its blue is above the blue of high.
// Without a key nothing matches.
bool keyed(const SourceKey* key, uint32_t raw, int bitsPerPixel) {
    if (!key) return false;
    const uint32_t mask = colourBits(bitsPerPixel);
    const uint32_t value = raw & mask;
    return value >= (key->low & mask) && value <= (key->high & mask);
}

// 8-bit pixels read as their palette colour, a 24-bit value.
int readDepth(int bitsPerPixel) { return bitsPerPixel == 8 ? 24 : bitsPerPixel; }

uint32_t convert(uint32_t raw, int from, int to) {
    from = readDepth(from);
    // 24-bit and 32-bit values share their colour layout, so a mask is enough between them;
    // repacking is needed only when exactly one side has 16 bits.
    if (from == to || (from != 16 && to != 16)) return raw & colourBits(to);
    return packColour(unpackColour(raw, from), to);
}

// A private copy of a block, for copies whose source and destination overlap.
struct BlockCopy {
    std::vector<uint8_t> bytes;
    PixelTarget target;
};

// The block must already be clipped to src, as the rows are copied unchecked. The copy is tightly
// packed, and its target points into its own vector: moving a BlockCopy keeps that pointer good,
// while duplicating one would leave it on the first vector's memory.
BlockCopy snapshot(const PixelTarget& src, int x, int y, int width, int height) {
    BlockCopy copy;
    const int bpp = bytesPerPixel(src.bitsPerPixel);
    copy.bytes.resize(static_cast<size_t>(width) * height * bpp);
    copy.target = {copy.bytes.data(), width, height, src.bitsPerPixel, width * bpp, src.palette};
    for (int row = 0; row < height; ++row)
        std::memcpy(copy.target.row(row), src.row(y + row) + static_cast<ptrdiff_t>(x) * bpp,
                    static_cast<size_t>(width) * bpp);
    return copy;
}

}  // namespace

void copyBlock(const PixelTarget& dst, int x, int y, const PixelTarget& src, int srcX, int srcY, int width,
               int height, const SourceKey* key) {
    if (!dst.pixels || !src.pixels) return;
    // Shift off whatever lies before either origin, then cut at the far edges.
    if (srcX < 0) { x -= srcX; width += srcX; srcX = 0; }
    if (srcY < 0) { y -= srcY; height += srcY; srcY = 0; }
    // Example: x = -5, srcX = 0, width = 20 becomes x = 0, srcX = 5, width = 15. The source origin
    // must be shifted before x is zeroed. It can only grow here, so the earlier source clipping
    // still holds.
    if (x < 0) { srcX -= x; width += x; x = 0; }
    if (y < 0) { srcY -= y; height += y; y = 0; }
    width = std::min({width, src.width - srcX, dst.width - x});
    height = std::min({height, src.height - srcY, dst.height - y});
    if (width <= 0 || height <= 0) return;

    // The snapshot has memory of its own, so the inner call does not come back to this branch. The
    // block starts at (0, 0) there.
    if (dst.pixels == src.pixels) {
        BlockCopy copy = snapshot(src, srcX, srcY, width, height);
        copyBlock(dst, x, y, copy.target, 0, 0, width, height, key);
        return;
    }
    // The palettes must be the same too: equal 8-bit indices mean equal colours only under one
    // palette.
    if (!key && dst.bitsPerPixel == src.bitsPerPixel && dst.palette == src.palette) {
        const int bpp = bytesPerPixel(dst.bitsPerPixel);
        for (int row = 0; row < height; ++row)
            std::memcpy(dst.row(y + row) + static_cast<ptrdiff_t>(x) * bpp,
                        src.row(srcY + row) + static_cast<ptrdiff_t>(srcX) * bpp, static_cast<size_t>(width) * bpp);
        return;
    }
    if (key && dst.bitsPerPixel == 32 && src.bitsPerPixel == 32) {
        // The cursor's case: a keyed copy between 32-bit surfaces, word by word.
        const uint32_t low = key->low & 0xFFFFFF, high = key->high & 0xFFFFFF;
        for (int row = 0; row < height; ++row) {
            const auto* from = reinterpret_cast<const uint32_t*>(src.row(srcY + row)) + srcX;
            auto* to = reinterpret_cast<uint32_t*>(dst.row(y + row)) + x;
            for (int col = 0; col < width; ++col) {
                const uint32_t value = from[col] & 0xFFFFFF;
                // Pixels inside the key range leave the destination untouched; the others are
                // written with a zero X byte.
                if (value < low || value > high) to[col] = value;
            }
        }
        return;
    }
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const uint32_t raw = readPixel(src, srcX + col, srcY + row);
            if (keyed(key, raw, src.bitsPerPixel)) continue;
            writePixel(dst, x + col, y + row, convert(raw, src.bitsPerPixel, dst.bitsPerPixel));
        }
}

namespace {

// One axis of a stretch: destination positions from `first` on, `count` of
// them, each taking source position map(i).
struct StretchAxis {
    int dstStart = 0, dstCount = 0;
    int srcStart = 0, srcCount = 0;
    bool mirrored = false;

    static StretchAxis of(LONG dstA, LONG dstB, LONG srcA, LONG srcB) {
        StretchAxis axis;
        // Reversing both source and destination cancels out; only one reversed side mirrors the
        // axis.
        axis.mirrored = (dstB < dstA) != (srcB < srcA);
        axis.dstStart = std::min(dstA, dstB);
        axis.dstCount = std::abs(dstB - dstA);
        axis.srcStart = std::min(srcA, srcB);
        axis.srcCount = std::abs(srcB - srcA);
        return axis;
    }
    // Source position of destination step i, sampling at pixel centres.
    int source(int i) const {
        const int step = mirrored ? dstCount - 1 - i : i;
        // Stretching 2 source pixels over 4 steps gives 0, 0, 1, 1; shrinking 4 to 2 gives 1, 3.
        // The product is formed in 64 bits so that large extents do not overflow. dstCount must
        // not be zero, which stretchBlock checks before it samples.
        return srcStart + static_cast<int>((static_cast<int64_t>(step) * 2 + 1) * srcCount / (2 * int64_t{dstCount}));
    }
};

}  // namespace

void stretchBlock(const PixelTarget& dst, const RECT& dstRect, const PixelTarget& src, const RECT& srcRect,
                  const SourceKey* key) {
    if (!dst.pixels || !src.pixels) return;
    const StretchAxis ax = StretchAxis::of(dstRect.left, dstRect.right, srcRect.left, srcRect.right);
    const StretchAxis ay = StretchAxis::of(dstRect.top, dstRect.bottom, srcRect.top, srcRect.bottom);
    if (ax.dstCount == 0 || ay.dstCount == 0 || ax.srcCount == 0 || ay.srcCount == 0) return;
    if (ax.dstCount == ax.srcCount && ay.dstCount == ay.srcCount && !ax.mirrored && !ay.mirrored) {
        copyBlock(dst, ax.dstStart, ay.dstStart, src, ax.srcStart, ay.srcStart, ax.dstCount, ay.dstCount, key);
        return;
    }

    BlockCopy overlapCopy;
    const PixelTarget* from = &src;
    int srcOffsetX = 0, srcOffsetY = 0;
    if (dst.pixels == src.pixels) {
        // Only the part of the source inside the target can be copied. The axes still compute
        // positions in the full source, so the clipped origin is subtracted from them later.
        RECT whole{ax.srcStart, ay.srcStart, ax.srcStart + ax.srcCount, ay.srcStart + ay.srcCount};
        if (!clipToTarget(src, whole)) return;
        overlapCopy = snapshot(src, whole.left, whole.top, whole.right - whole.left, whole.bottom - whole.top);
        from = &overlapCopy.target;
        srcOffsetX = whole.left;
        srcOffsetY = whole.top;
    }

    // The column mapping is the same for every row, so it is worked out once.
    std::vector<int> columns(static_cast<size_t>(ax.dstCount));
    for (int i = 0; i < ax.dstCount; ++i) columns[static_cast<size_t>(i)] = ax.source(i) - srcOffsetX;
    for (int j = 0; j < ay.dstCount; ++j) {
        const int y = ay.dstStart + j;
        const int sy = ay.source(j) - srcOffsetY;
        // Positions outside either target are skipped here instead of trimming the rectangles
        // beforehand, which would change the scale and shift the sampled pixels.
        if (y < 0 || y >= dst.height || sy < 0 || sy >= from->height) continue;
        for (int i = 0; i < ax.dstCount; ++i) {
            const int x = ax.dstStart + i;
            const int sx = columns[static_cast<size_t>(i)];
            if (x < 0 || x >= dst.width || sx < 0 || sx >= from->width) continue;
            const uint32_t raw = readPixel(*from, sx, sy);
            if (keyed(key, raw, from->bitsPerPixel)) continue;
            writePixel(dst, x, y, convert(raw, from->bitsPerPixel, dst.bitsPerPixel));
        }
    }
}

// rect is a private copy that the clipping may shrink. raw must already be in the destination's
// format, as no conversion takes place.
void fillBlock(const PixelTarget& dst, RECT rect, uint32_t raw) {
    if (!dst.pixels || !clipToTarget(dst, rect)) return;
    for (LONG y = rect.top; y < rect.bottom; ++y)
        for (LONG x = rect.left; x < rect.right; ++x) writePixel(dst, x, y, raw);
}

}  // namespace platform::detail

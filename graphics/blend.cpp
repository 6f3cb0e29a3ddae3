#include "graphics/blend.h"

#include "graphics/blend_rows.h"

#include <algorithm>

namespace {

// The part of the frame that the buffer's header describes, when it lies
// within the buffer's pixel rows; an empty frame otherwise.
struct FrameGeometry {
    int64_t width = 0;
    int64_t height = 0;
    uint32_t rowBytes = 0;
};

FrameGeometry frameGeometry(const FrameBuffer* buffer) {
    const BITMAPINFOHEADER& header = buffer->header;
    if (header.biWidth <= 0 || header.biHeight <= 0 || header.biBitCount != frameBitsPerPixel) return {};
    uint64_t rowBytes = (uint64_t(header.biWidth) * 3 + 3) / 4 * 4;
    if (rowBytes * uint64_t(header.biHeight) > framePixelBytes) return {};
    return {header.biWidth, header.biHeight, uint32_t(rowBytes)};
}

}  // namespace

void blendImagePartWith(BlendRowFunction blendRow, const Image* image, FrameBuffer* buffer, BYTE alpha, int32_t x,
                        int32_t y, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || !image->pixels) return;
    width = std::min(width, image->width);
    height = std::min(height, image->height);

    // Clip to the frame: image columns and rows that would land outside it are skipped.
    FrameGeometry frame = frameGeometry(buffer);
    int64_t firstColumn = std::max<int64_t>(0, -int64_t(x));
    int64_t lastColumn = std::min<int64_t>(width, frame.width - x);
    int64_t firstRow = std::max<int64_t>(0, -int64_t(y));
    int64_t lastRow = std::min<int64_t>(height, frame.height - y);
    if (firstColumn >= lastColumn || firstRow >= lastRow) return;

    uint32_t count = uint32_t(lastColumn - firstColumn);
    for (int64_t j = firstRow; j < lastRow; ++j) {
        // Design row y + j is memory row height - 1 - (y + j): rows are stored bottom-up.
        int64_t memoryRow = frame.height - 1 - (y + j);
        BYTE* destination = buffer->pixels + memoryRow * frame.rowBytes + (x + firstColumn) * 3;
        const uint32_t* source = image->pixels + size_t(j) * image->width + firstColumn;
        blendRow(source, destination, count, alpha);
    }
}

void blendImagePart(const Image* image, FrameBuffer* buffer, BYTE alpha, int32_t x, int32_t y, uint32_t width,
                    uint32_t height) {
    blendImagePartWith(fastestBlendRow(), image, buffer, alpha, x, y, width, height);
}

void blendImage(const Image* image, FrameBuffer* buffer, BYTE alpha, int32_t x, int32_t y) {
    blendImagePart(image, buffer, alpha, x, y, image->width, image->height);
}

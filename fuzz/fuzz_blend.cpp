// A picture, a global alpha and a rectangle from the input, blended with the
// plain and each vectorised kernel onto the same frame: the results must be
// identical, and none may touch anything outside the frame's rows.
#include "graphics/blend.h"
#include "graphics/blend_rows.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Reads the input front to back; past its end everything is 0.
struct InputReader {
    const uint8_t* data;
    size_t size;
    size_t position = 0;

    uint32_t byte() { return position < size ? data[position++] : 0; }
    uint32_t word16() { return byte() | byte() << 8; }
};

FrameBuffer* noiseFrame() {
    static FrameBuffer* frame = [] {
        auto* buffer = new FrameBuffer;
        initFrameBuffer(buffer);
        uint32_t state = 12345;
        for (BYTE& b : buffer->pixels) {
            state = state * 1103515245u + 12345u;
            b = BYTE(state >> 16);
        }
        return buffer;
    }();
    return frame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader input{data, size};
    uint32_t width = 1 + input.word16() % 300, height = 1 + input.byte() % 24;
    BYTE alpha = BYTE(input.byte());
    // Mostly inside the frame, as the callers keep it; sometimes across its edges.
    bool inside = (input.byte() & 7) != 0;
    int32_t x = inside ? int32_t(input.word16() % (801 - width)) : int32_t(input.word16() % 1000) - 100;
    int32_t y = inside ? int32_t(input.word16() % (601 - height)) : int32_t(input.word16() % 800) - 100;
    uint32_t partWidth = input.byte() % (width + 8), partHeight = input.byte() % (height + 8);

    Image image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = 32;
    image.pixels = static_cast<uint32_t*>(std::malloc(size_t(width) * height * 4));
    for (uint32_t i = 0; i < width * height; ++i) {
        uint32_t pixel = input.byte() | input.byte() << 8 | input.byte() << 16 | input.byte() << 24;
        image.pixels[i] = pixel;
    }

    static std::unique_ptr<FrameBuffer> plain(new FrameBuffer), vector(new FrameBuffer);
    std::memcpy(plain.get(), noiseFrame(), sizeof(FrameBuffer));
    blendImagePartWith(blendRowPlain, &image, plain.get(), alpha, x, y, partWidth, partHeight);
    if (std::memcmp(plain->spareTail, noiseFrame()->spareTail, sizeof plain->spareTail) != 0) std::abort();

    const BlendRowFunction kernels[] = {avx2BlendAvailable() ? blendRowAvx2 : nullptr,
                                        avx512BlendAvailable() ? blendRowAvx512 : nullptr};
    for (BlendRowFunction kernel : kernels) {
        if (!kernel) continue;
        std::memcpy(vector.get(), noiseFrame(), sizeof(FrameBuffer));
        blendImagePartWith(kernel, &image, vector.get(), alpha, x, y, partWidth, partHeight);
        if (std::memcmp(plain.get(), vector.get(), sizeof(FrameBuffer)) != 0) std::abort();
    }
    return 0;
}

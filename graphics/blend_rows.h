// The row kernels behind blendImagePart: a plain one and a vectorised one that
// gives bit-identical results. Exposed for the tests, the fuzzer and the
// benchmark, which compare and time them.
#pragma once

#include "graphics/frame_buffer.h"
#include "graphics/tga_loader.h"

#include <cstdint>

// Blends `count` image pixels onto `count` 3-byte (blue, green, red)
// destination pixels at global alpha `alpha` (0-255).
using BlendRowFunction = void (*)(const uint32_t* source, BYTE* destination, uint32_t count, uint32_t alpha);

void blendRowPlain(const uint32_t* source, BYTE* destination, uint32_t count, uint32_t alpha);

// Sixteen pixels at a time with AVX2, touching only the row's own bytes. Only
// call it when vectorBlendAvailable() says so.
void blendRowVector(const uint32_t* source, BYTE* destination, uint32_t count, uint32_t alpha);
bool vectorBlendAvailable();

// The kernel blendImagePart uses: the vectorised one when the processor has it.
BlendRowFunction fastestBlendRow();

// blendImagePart with a chosen row kernel.
void blendImagePartWith(BlendRowFunction blendRow, const Image* image, FrameBuffer* buffer, BYTE alpha, int32_t x,
                        int32_t y, uint32_t width, uint32_t height);

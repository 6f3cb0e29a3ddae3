// The row kernels behind blendImagePart: a plain one and vectorised ones that
// give bit-identical results. Exposed for the tests, the fuzzer and the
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
// call it when avx2BlendAvailable() says so.
void blendRowAvx2(const uint32_t* source, BYTE* destination, uint32_t count, uint32_t alpha);
bool avx2BlendAvailable();

// Sixty-four pixels at a time with AVX-512 (BW and VBMI), the rest of a row
// with blendRowAvx2; touches only the row's own bytes. Only call it when
// avx512BlendAvailable() says so.
void blendRowAvx512(const uint32_t* source, BYTE* destination, uint32_t count, uint32_t alpha);
bool avx512BlendAvailable();

// The kernel blendImagePart uses: the fastest the processor can run.
BlendRowFunction fastestBlendRow();

// blendImagePart with a chosen row kernel.
void blendImagePartWith(BlendRowFunction blendRow, const Image* image, FrameBuffer* buffer, BYTE alpha, int32_t x,
                        int32_t y, uint32_t width, uint32_t height);

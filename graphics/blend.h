// Alpha blending of an Image onto the FrameBuffer, at a global alpha.
#pragma once

#include "graphics/frame_buffer.h"
#include "graphics/tga_loader.h"

#include <cstdint>

// Blends the top-left `width` x `height` part of `image` (clamped to the
// image's size) onto `buffer` with its top-left corner at design position
// (x, y). Per channel, with e = (pixel alpha * alpha) >> 8, a channel moves
// from d towards c by ((|c - d| * e) >> 8). Pixels of alpha 0 are untouched.
// The callers keep the rectangle inside the frame; whatever lies outside the
// frame its header describes is not drawn.
void blendImagePart(const Image* image, FrameBuffer* buffer, BYTE alpha, int32_t x, int32_t y, uint32_t width,
                    uint32_t height);

// blendImagePart with the image's own width and height.
void blendImage(const Image* image, FrameBuffer* buffer, BYTE alpha, int32_t x, int32_t y);

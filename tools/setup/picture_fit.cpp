/*
 * Compares the picture's displayed shape with the frame's, then shrinks one side of the target
 * (pad) or of the source (crop) and centres it.
 */
#include "picture_fit.h"

#include <algorithm>
#include <cmath>

namespace setup {

namespace {

int evenAtMost(double value, int limit) { return std::clamp(static_cast<int>(std::lround(value / 2)) * 2, 2, limit); }

}  // namespace

Placement placePicture(int width, int height, int sarNum, int sarDen, Fit fit) {
    const double pixelShape = sarNum > 0 && sarDen > 0 ? static_cast<double>(sarNum) / sarDen : 1.0;
    const double shape = width * pixelShape / height;  // the picture's width over its height
    const double frameShape = static_cast<double>(frameWidth) / frameHeight;
    Placement placement;
    placement.source = {0, 0, width, height};
    placement.target = {0, 0, frameWidth, frameHeight};
    if (fit == Fit::Pad) {
        Rect& t = placement.target;
        // 1920 x 1080 with square pixels has shape 1.78, over 1.33, so the height becomes 800 /
        // 1.78 = 450. The bar of 75 above it is then cut to an even 74.
        if (shape > frameShape) t.height = evenAtMost(frameWidth / shape, frameHeight);
        else t.width = evenAtMost(frameHeight * shape, frameWidth);
        t.x = (frameWidth - t.width) / 2 / 2 * 2;
        t.y = (frameHeight - t.height) / 2 / 2 * 2;
        return placement;
    }
    Rect& s = placement.source;
    // The same picture keeps 1920 * 1.33 / 1.78 = 1440 columns, starting at x = 240.
    if (shape > frameShape) s.width = evenAtMost(width * frameShape / shape, width);
    else s.height = evenAtMost(height * shape / frameShape, height);
    s.x = (width - s.width) / 2 / 2 * 2;
    s.y = (height - s.height) / 2 / 2 * 2;
    return placement;
}

}  // namespace setup

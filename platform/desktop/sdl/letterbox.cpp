/*
 * Compares the two aspect ratios to find the side that limits the picture, fills the window along
 * it and splits what is left on the other side into bars.
 */
#include "desktop/sdl/letterbox.h"

#include <cmath>

namespace platform::desktop {

PictureRect letterbox(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return {};
    const double pictureAspect = static_cast<double>(pictureWidth) / pictureHeight;
    const double windowAspect = static_cast<double>(windowWidth) / windowHeight;
    PictureRect rect;
    if (pictureAspect > windowAspect) {
        // Wider than the window: bars above and below.
        rect.width = windowWidth;
        // A 640x480 picture in a 1000x1000 window gets width 1000, height 480 * 1.5625 = 750 and y
        // 125.
        rect.height = static_cast<int>(std::floor(pictureHeight * (static_cast<double>(windowWidth) / pictureWidth)));
        rect.y = (windowHeight - rect.height) / 2;
    } else {
        rect.height = windowHeight;
        rect.width = static_cast<int>(std::floor(pictureWidth * (static_cast<double>(windowHeight) / pictureHeight)));
        rect.x = (windowWidth - rect.width) / 2;
    }
    return rect;
}

}  // namespace platform::desktop

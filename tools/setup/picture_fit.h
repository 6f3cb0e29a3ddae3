// Where a source picture goes in the saver's 800 x 600 frame: the whole
// picture with black bars (pad), or 4:3 filled and the overflow cut (crop),
// in the picture's own shape (its sample aspect ratio counted).
#pragma once

namespace setup {

enum class Fit { Pad, Crop };

constexpr int frameWidth = 800;
constexpr int frameHeight = 600;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Placement {
    Rect source;  // the part of the source picture that is shown
    Rect target;  // where it lands in the frame
};

// sarNum/sarDen 0 or unknown count as square pixels. Every offset and size
// is even, so that 4:2:0 chroma lines up.
Placement placePicture(int width, int height, int sarNum, int sarDen, Fit fit);

}  // namespace setup

// Where a mode's picture sits in a window of another size: scaled as large
// as fits with its aspect kept, centred, the rest left to black bars. Both
// presentation paths place it alike, so a picture does not move when the
// path changes.
//
// Contract: pure; any thread.
#pragma once

namespace platform::desktop {

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

PictureRect letterbox(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);

}  // namespace platform::desktop

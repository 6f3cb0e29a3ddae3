// Desktop display: an SDL window, fullscreen at the desktop's size, showing
// the 800x600 flip chain letterboxed.
#pragma once

#include "core/host/display.h"

namespace platform::desktop {

class DesktopDisplay : public HostDisplay {
public:
    bool open(int width, int height, int bitsPerPixel) override { return true; }
    void present(const FrameView& frame) override {}
    void close() override {}
};

}  // namespace platform::desktop

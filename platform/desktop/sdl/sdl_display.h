// Desktop display: an SDL window, fullscreen at the desktop's own size,
// showing the display mode's frames letterboxed with their aspect kept.
//
// Contract (as HostDisplay): main thread. open() starts SDL's video if
// needed and fails when no display is available; it may be called again for
// another mode. The renderer's logical size is the mode's size, so mouse
// events arrive in mode coordinates (800x600). With MIREVAL_FRAME_DUMP set,
// presented frames are also saved (desktop/frame_dump.h).
#pragma once

#include <memory>

#include "core/host/display.h"
#include "desktop/diagnostics/frame_dump.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace platform::desktop {

class DesktopDisplay : public HostDisplay {
public:
    DesktopDisplay();
    ~DesktopDisplay() override;

    bool open(int width, int height, int bitsPerPixel) override;
    void present(const FrameView& frame) override;
    void close() override;

private:
    bool createWindow(int width, int height, int bitsPerPixel);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
    std::unique_ptr<FrameDumper> dumper_;
};

}  // namespace platform::desktop

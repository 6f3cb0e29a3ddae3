// The GPU path: a streaming texture the size of the mode, drawn by SDL's
// renderer, whose logical size letterboxes it and maps the mouse into mode
// coordinates (800x600).
#pragma once

#include <memory>

#include "desktop/sdl/sdl_presenter.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform::desktop {

class GpuPresenter : public Presenter {
public:
    // Takes the renderer; answers null when the texture cannot be made.
    static std::unique_ptr<GpuPresenter> create(SDL_Renderer* renderer, int width, int height, int bitsPerPixel);
    ~GpuPresenter() override;
    void upload(const FrameView& frame, const FrameArea& changed) override;
    void present() override;

private:
    GpuPresenter(SDL_Renderer* renderer, SDL_Texture* texture, int bitsPerPixel);
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    int bytesPerPixel_;
};

}  // namespace platform::desktop

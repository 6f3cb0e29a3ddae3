#include "desktop/sdl/sdl_gpu_presenter.h"

#include <SDL2/SDL.h>

#include "desktop/sdl/sdl_context.h"
#include "desktop/server/display_server.h"

namespace platform::desktop {

std::unique_ptr<GpuPresenter> GpuPresenter::create(SDL_Renderer* renderer, int width, int height, int bitsPerPixel) {
    SDL_RenderSetLogicalSize(renderer, width, height);
    // X8R8G8B8 frames leave the top byte 0: a format with alpha would show
    // them transparent, so 32-bit frames go in as XRGB.
    const Uint32 format = bitsPerPixel == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) {
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    // SDL's default, nearest, drops or doubles whole columns of text.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return std::unique_ptr<GpuPresenter>(new GpuPresenter(renderer, texture, bitsPerPixel));
}

GpuPresenter::GpuPresenter(SDL_Renderer* renderer, SDL_Texture* texture, int bitsPerPixel)
    : renderer_(renderer), texture_(texture), bytesPerPixel_(bitsPerPixel / 8) {}

GpuPresenter::~GpuPresenter() {
    // A renderer of a server that has gone would keep SDL waiting for ever.
    if (displayServer().connectionLost()) return;
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
}

void GpuPresenter::upload(const FrameView& frame, const FrameArea& changed) {
    const SDL_Rect area{changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top};
    SDL_UpdateTexture(texture_, &area,
                      frame.pixels + static_cast<ptrdiff_t>(area.y) * frame.pitch + area.x * bytesPerPixel_,
                      frame.pitch);
}

void GpuPresenter::present() {
    // A GPU back buffer's content is undefined after a present, so the bars
    // are cleared with it; on a GPU that costs nothing worth saving.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

}  // namespace platform::desktop

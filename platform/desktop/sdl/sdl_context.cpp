#include "desktop/sdl/sdl_context.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace platform::desktop {

namespace {
enum class VideoState { NotTried, Up, Unavailable };
VideoState state = VideoState::NotTried;
SDL_Window* saverWindow = nullptr;
}  // namespace

bool ensureVideo() {
    if (state == VideoState::NotTried) {
        // Without this SDL inhibits the system's screen saver and monitor
        // power-down for as long as it runs, which a screen saver must never do.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        state = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0 ? VideoState::Up : VideoState::Unavailable;
    }
    return state == VideoState::Up;
}

bool videoAvailable() { return state == VideoState::Up; }

bool showsWindows() {
    if (!ensureVideo()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

SDL_Window* window() { return saverWindow; }
void setWindow(SDL_Window* w) { saverWindow = w; }

void shutdownVideo() {
    if (state == VideoState::Up) SDL_Quit();
    state = VideoState::NotTried;
    saverWindow = nullptr;
}

}  // namespace platform::desktop

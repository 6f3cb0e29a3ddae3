#include "desktop/sdl/sdl_context.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <memory>

#include "desktop/linux/session_bus.h"
#include "desktop/server/display_server.h"

namespace platform::desktop {

namespace {
enum class VideoState { NotTried, Up, Unavailable };
VideoState state = VideoState::NotTried;
SDL_Window* saverWindow = nullptr;
std::unique_ptr<DisplayServer> server;

bool drawsIntoMemory(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// SDL picked a memory-only driver on its own (no display server reached),
// not because SDL_VIDEODRIVER named it.
bool fellBackToMemory() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return drawsIntoMemory(driver) && !(asked && SDL_strcasecmp(asked, driver) == 0);
}

VideoState startVideo() {
    prepareDisplayServers();
    if (startSubsystems(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return VideoState::Unavailable;
    if (!fellBackToMemory()) {
        server = openDisplayServer(SDL_GetCurrentVideoDriver());
        return VideoState::Up;
    }
    SDL_Quit();
    SDL_SetError("no display server could be reached (DISPLAY unset or wrong)");
    return VideoState::Unavailable;
}
}  // namespace

int startSubsystems(unsigned sdlInitFlags) {
    const WithoutBusAutolaunch noBusOfSdlsOwn;
    return SDL_InitSubSystem(sdlInitFlags);
}

bool ensureVideo() {
    if (state == VideoState::NotTried) {
        // Without this SDL inhibits the system's screen saver and monitor
        // power-down for as long as it runs, which a screen saver must never do.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        state = startVideo();
    }
    return state == VideoState::Up;
}

bool videoAvailable() { return state == VideoState::Up; }

bool showsWindows() {
    if (!ensureVideo()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && !drawsIntoMemory(driver);
}

SDL_Window* window() { return saverWindow; }
void setWindow(SDL_Window* w) { saverWindow = w; }

void shutdownVideo() {
    // SDL's own clean-up would wait for an X server that has gone.
    if (state == VideoState::Up && !displayServer().connectionLost()) SDL_Quit();
    state = VideoState::NotTried;
    saverWindow = nullptr;
    server.reset();
}

DisplayServer& displayServer() {
    static NoDisplayServer none;
    return server ? *server : none;
}

}  // namespace platform::desktop

/*
 * Rewrites SDL's mouse events in place from window pixels to mode units, before later watches and
 * the event queue get them. The constructor ties the object to its window, where of() finds it,
 * and registers the watch; the destructor undoes both. Each conversion reads the window's size
 * anew and goes through the letterboxed picture, so a resize needs no call here.
 */
#include "desktop/sdl/mode_mapping.h"

#include <SDL2/SDL.h>

#include <cmath>

namespace platform::desktop {

namespace {

constexpr char mappingKey[] = "mireval.mode-mapping";

}  // namespace

ModeMapping::ModeMapping(SDL_Window* window, int modeWidth, int modeHeight)
    : window_(window), windowId_(SDL_GetWindowID(window)), modeWidth_(modeWidth), modeHeight_(modeHeight) {
    SDL_SetWindowData(window_, mappingKey, this);
    SDL_AddEventWatch(&ModeMapping::watch, this);
}

ModeMapping::~ModeMapping() {
    SDL_DelEventWatch(&ModeMapping::watch, this);
    SDL_SetWindowData(window_, mappingKey, nullptr);
}

const ModeMapping* ModeMapping::of(SDL_Window* window) {
    return static_cast<const ModeMapping*>(SDL_GetWindowData(window, mappingKey));
}

PictureRect ModeMapping::place() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return letterbox(modeWidth_, modeHeight_, width, height);
}

ModePoint ModeMapping::toMode(int windowX, int windowY) const { return toMode(place(), windowX, windowY); }

ModePoint ModeMapping::toMode(const PictureRect& picture, int windowX, int windowY) const {
    if (picture.width <= 0 || picture.height <= 0) return {static_cast<float>(windowX), static_cast<float>(windowY)};
    // With a 640x480 mode in a 1920x1080 window the picture is 1440 wide at x 240, so window x 960
    // gives (960 - 240) * 640 / 1440 = 320. A point on the left bar comes out negative; nothing
    // clamps it.
    return {static_cast<float>(windowX - picture.x) * modeWidth_ / picture.width,
            static_cast<float>(windowY - picture.y) * modeHeight_ / picture.height};
}

ModePoint ModeMapping::toWindow(ModePoint mode) const {
    const PictureRect picture = place();
    if (picture.width <= 0 || picture.height <= 0) return mode;
    return {picture.x + mode.x * picture.width / modeWidth_, picture.y + mode.y * picture.height / modeHeight_};
}

int ModeMapping::watch(void* self, SDL_Event* event) {
    static_cast<ModeMapping*>(self)->map(*event);
    // SDL ignores what a watch returns; only the changed event counts.
    return 0;
}

// As SDL's renderers report them: whole units, a position truncated, a
// step's fraction kept for the next one.
void ModeMapping::map(SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION: {
            if (event.motion.windowID != windowId_) return;
            const PictureRect picture = place();
            const ModePoint at = toMode(picture, event.motion.x, event.motion.y);
            event.motion.x = static_cast<Sint32>(at.x);
            event.motion.y = static_cast<Sint32>(at.y);
            // Without a picture there is nothing to divide by: the position came back unscaled,
            // and the step and the carry stay as they are.
            if (picture.width <= 0 || picture.height <= 0) return;
            // At 640 / 1440, three steps of 1 add up to 0.44, 0.89 and 1.33: they report 0, 0 and
            // 1, and 0.33 is carried on. Without the carry, slow motion would be lost.
            const float x = carryX_ + static_cast<float>(event.motion.xrel) * modeWidth_ / picture.width;
            const float y = carryY_ + static_cast<float>(event.motion.yrel) * modeHeight_ / picture.height;
            event.motion.xrel = static_cast<Sint32>(std::trunc(x));
            event.motion.yrel = static_cast<Sint32>(std::trunc(y));
            carryX_ = x - std::trunc(x);
            carryY_ = y - std::trunc(y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.windowID != windowId_) return;
            const ModePoint at = toMode(event.button.x, event.button.y);
            event.button.x = static_cast<Sint32>(at.x);
            event.button.y = static_cast<Sint32>(at.y);
            break;
        }
        default: break;
    }
}

}  // namespace platform::desktop

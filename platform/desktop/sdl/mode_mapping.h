// The pointer on a window drawn without an SDL renderer (the CPU path, a
// black monitor), put into the display mode's units as SDL's renderers do
// for their logical size: positions through the letterboxed picture's
// place, steps scaled alike with their fractions carried over. Without it
// the events would report the window's own pixels.
//
// Contract: main thread. Made after the window, destroyed before it. Its
// event watch runs inside SDL_PumpEvents on the thread that pumps, and
// must be added before the watches that read the events in mode units
// (the events' own, which DesktopEvents adds when a window appears).
#pragma once

#include <optional>

#include "desktop/sdl/letterbox.h"

struct SDL_Window;
union SDL_Event;

namespace platform::desktop {

struct ModePoint {
    float x = 0;
    float y = 0;
};

class ModeMapping {
public:
    ModeMapping(SDL_Window* window, int modeWidth, int modeHeight);
    ~ModeMapping();
    ModeMapping(const ModeMapping&) = delete;
    ModeMapping& operator=(const ModeMapping&) = delete;

    // The mapping of `window`, if it has one.
    static const ModeMapping* of(SDL_Window* window);

    ModePoint toMode(int windowX, int windowY) const;
    // The other way: a place in mode units in the window's pixels.
    ModePoint toWindow(ModePoint mode) const;
    int modeWidth() const { return modeWidth_; }
    int modeHeight() const { return modeHeight_; }

private:
    static int watch(void* self, SDL_Event* event);
    void map(SDL_Event& event);
    // The picture's place in the window as it is now.
    PictureRect place() const;
    ModePoint toMode(const PictureRect& picture, int windowX, int windowY) const;

    SDL_Window* window_;
    unsigned windowId_;
    int modeWidth_;
    int modeHeight_;
    float carryX_ = 0;  // the fractions of steps not reported yet
    float carryY_ = 0;
};

}  // namespace platform::desktop

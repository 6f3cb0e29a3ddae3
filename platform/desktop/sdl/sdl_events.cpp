#include "desktop/sdl/sdl_events.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <optional>

#include "core/machine.h"
#include "desktop/sdl/sdl_context.h"
#include "desktop/sdl/sdl_display.h"
#include "desktop/sdl/mode_mapping.h"
#include "desktop/sdl/sdl_key_map.h"
#include "desktop/server/display_server.h"
#include "input/mouse_feed.h"
#include "user/input.h"

namespace platform::desktop {

namespace {

using user::MouseButton;

bool isSystemKey(UINT vk, Uint16 modifiers) {
    // As Windows delivers them: keys typed with Alt, Alt itself and F10.
    return (modifiers & KMOD_ALT) || vk == VK_MENU || vk == VK_F10;
}

void translateKey(const SDL_KeyboardEvent& key) {
    const UINT vk = virtualKeyFor(key.keysym.sym);
    if (!vk) return;
    if (isSystemKey(vk, key.keysym.mod))
        user::postSysKeyDown(vk, (key.keysym.mod & KMOD_ALT) != 0);
    else
        user::postKeyDown(vk);
}

std::optional<MouseButton> buttonOf(const SDL_MouseButtonEvent& button) {
    switch (button.button) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        default: return std::nullopt;
    }
}

// DirectInput's wheel unit: one notch.
constexpr int wheelNotch = 120;

int directInputButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        default: return -1;
    }
}

// The pointer enters a compositor's window just after its first picture,
// and only then does SDL know where it is; a seat without a pointer never
// tells, so the wait is short.
constexpr Uint32 pointerEntryPatience = 300;  // ms

void awaitPointerPlace() {
    const Uint32 deadline = SDL_GetTicks() + pointerEntryPatience;
    while (!SDL_GetMouseFocus() && !SDL_TICKS_PASSED(SDL_GetTicks(), deadline)) {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
}

DesktopDisplay* desktopDisplay() { return dynamic_cast<DesktopDisplay*>(machine().host().display); }

// A place on the screen, in SDL's global pixels.
ScreenPlace realPointer() {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return ScreenPlace{x, y};
}

// A place on the screen in the window's mode units.
ModePosition inMode(SDL_Window* window, ScreenPlace place) {
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(window, &windowX, &windowY);
    const int pixelX = place.x - windowX, pixelY = place.y - windowY;
    float x = static_cast<float>(pixelX), y = static_cast<float>(pixelY);
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
        SDL_RenderWindowToLogical(renderer, pixelX, pixelY, &x, &y);
    } else if (const ModeMapping* mapping = ModeMapping::of(window)) {
        const ModePoint at = mapping->toMode(pixelX, pixelY);
        x = at.x;
        y = at.y;
    }
    return ModePosition{x, y};
}

// The other way: a place in the window's mode units on the screen.
ScreenPlace onScreen(SDL_Window* window, int modeX, int modeY) {
    int windowX = 0, windowY = 0, x = modeX, y = modeY;
    SDL_GetWindowPosition(window, &windowX, &windowY);
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
        SDL_RenderLogicalToWindow(renderer, static_cast<float>(modeX), static_cast<float>(modeY), &x, &y);
    } else if (const ModeMapping* mapping = ModeMapping::of(window)) {
        const ModePoint at = mapping->toWindow(ModePoint{static_cast<float>(modeX), static_cast<float>(modeY)});
        x = static_cast<int>(std::lround(at.x));
        y = static_cast<int>(std::lround(at.y));
    }
    return ScreenPlace{windowX + x, windowY + y};
}

// The real pointer in the window's mode units, as SDL last heard of it.
ModePosition pointerInMode(SDL_Window* window) { return inMode(window, realPointer()); }

POINT machinePoint(ModePosition at) { return POINT{static_cast<LONG>(at.x), static_cast<LONG>(at.y)}; }

WindowGeometry geometryOf(SDL_Window* window) {
    WindowGeometry geometry{window};
    if (!window) return geometry;
    SDL_GetWindowPosition(window, &geometry.x, &geometry.y);
    SDL_GetWindowSize(window, &geometry.width, &geometry.height);
    return geometry;
}

// Leaving its relative mode, SDL warps the real pointer in the focused
// window to where it believes the pointer is: the place of the last motion
// it heard, or 0,0 when the pointer has not moved since the window appeared
// (its entry came before SDL listened), or another window's place. A warp
// while still relative only sets that belief, without an event, so the
// pointer stays where it really is.
void tellSdlThePointerPlace() {
    SDL_Window* focused = SDL_GetKeyboardFocus();
    if (!focused) return;  // SDL warps nothing then
    const ScreenPlace real = realPointer();
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(focused, &windowX, &windowY);
    SDL_WarpMouseInWindow(focused, real.x - windowX, real.y - windowY);
}

void modeSize(SDL_Window* window, int& width, int& height) {
    width = height = 0;
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
        SDL_RenderGetLogicalSize(renderer, &width, &height);
    } else if (const ModeMapping* mapping = ModeMapping::of(window)) {
        width = mapping->modeWidth();
        height = mapping->modeHeight();
    }
    if (width <= 0 || height <= 0) SDL_GetWindowSize(window, &width, &height);
}

}  // namespace

// Runs inside SDL_PumpEvents on the main thread, as each event is queued.
int DesktopEvents::watchMouse(void* self, SDL_Event* event) {
    auto* events = static_cast<DesktopEvents*>(self);
    input::MouseFeed& feed = machine().service<input::MouseFeed>();
    switch (event->type) {
        case SDL_MOUSEMOTION:
            if (!events->held_ || (event->motion.xrel == 0 && event->motion.yrel == 0)) break;
            events->heldMotion_.add(event->motion.xrel, event->motion.yrel, event->motion.timestamp);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (int index = directInputButton(event->button.button); index >= 0) {
                events->settleHeldMotion();
                feed.button(index, event->type == SDL_MOUSEBUTTONDOWN);
            }
            break;
        case SDL_MOUSEWHEEL:
            events->settleHeldMotion();
            feed.wheel(event->wheel.y * wheelNotch);
            break;
        default: break;
    }
    return 0;
}

DesktopEvents::DesktopEvents(EventsMode mode) : mode_(mode), runEnd_(&wait_.wake()) {
    // SDL would otherwise take SIGINT and SIGTERM over when it starts and
    // turn them into its own quit event; ours end the program properly.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    prepareDisplayServers();
}

void DesktopEvents::pump() {
    runEnd_.take(mode_ == EventsMode::givenWindow);
    notices_.take(hearsUser());
    if (videoAvailable()) pumpSdl();
}

// The frame flipped last goes to the screen while the program paces itself.
void DesktopEvents::idle() {
    if (!videoAvailable()) return;
    if (DesktopDisplay* display = desktopDisplay()) display->presentQueued();
}

DesktopEvents::~DesktopEvents() {
    if (watching_ && videoAvailable()) SDL_DelEventWatch(&DesktopEvents::watchMouse, this);
}

void DesktopEvents::endWatch() { runEnd_.endWatch(); }

void DesktopEvents::refreshPointer() {
    if (videoAvailable()) followWindow();
}

void DesktopEvents::holdPointer(bool held) {
    holdWanted_.store(held);
    wait_.wake().ring();
}

void DesktopEvents::waitForInput(std::chrono::milliseconds most) { wait_.wait(most); }

void DesktopEvents::applyPointerHold() {
    const bool wanted = holdWanted_.load() && window() != nullptr && hearsUser();
    if (wanted == held_) return;
    settleHeldMotion();
    if (!wanted) tellSdlThePointerPlace();
    // Without a relative mode (a display that cannot warp or grab) the steps
    // still come from the ordinary motion, unconfined.
    SDL_SetRelativeMouseMode(wanted ? SDL_TRUE : SDL_FALSE);
    held_ = wanted;
    if (!held_) return;
    int width = 0, height = 0;
    modeSize(window(), width, height);
    heldMotion_.begin(pointerInMode(window()), width, height);
}

// The steps SDL reported since the last time reach DirectInput.
void DesktopEvents::settleHeldMotion() {
    if (!heldMotion_.pending() || !window()) return;
    input::MouseFeed& feed = machine().service<input::MouseFeed>();
    DesktopDisplay* display = desktopDisplay();
    for (const MotionStep& step : heldMotion_.settle(pointerInMode(window()))) {
        if (display) display->noteStep(step.sdlTicks);
        feed.step(step.dx, step.dy);
    }
}

// Hides the system's pointer while the display's window exists, and puts the
// machine's pointer where the real one is when a window appears.
void DesktopEvents::followWindow() {
    if (!hearsUser()) return;
    SDL_Window* current = window();
    if (current == knownWindow_) return;
    knownWindow_ = current;
    if (!current) {
        SDL_ShowCursor(SDL_ENABLE);
        return;
    }
    SDL_ShowCursor(SDL_DISABLE);
    if (!displayServer().tellsPointerPlace()) awaitPointerPlace();
    known_ = KnownPointer{realPointer(), geometryOf(current)};
    user::syncPointer(machinePoint(inMode(current, known_.place)));
    // After the window's renderer or mode mapping, whose own watch puts the
    // positions and steps SDL reports into mode units.
    if (watching_) SDL_DelEventWatch(&DesktopEvents::watchMouse, this);
    SDL_AddEventWatch(&DesktopEvents::watchMouse, this);
    watching_ = true;
}

void DesktopEvents::pumpSdl() {
    if (!watching_ && hearsUser()) {
        SDL_AddEventWatch(&DesktopEvents::watchMouse, this);
        watching_ = true;
    }
    followWindow();
    applyPointerHold();
    SDL_Event event;
    while (SDL_PollEvent(&event)) translate(event);
    placeHeldPointer();
    settleHeldMotion();
    settleFocus();
    if (DesktopDisplay* display = desktopDisplay()) {
        display->followLayout();
        display->presentDrawn();
    }
}

// While held, the pointer's motions of a pump come to one place: where the
// real pointer is once the pump has taken them in, asked of the server
// once rather than for each motion.
void DesktopEvents::placeHeldPointer() {
    if (!heldMoved_) return;
    heldMoved_ = false;
    if (held_) putPointerAt(realPointer());
}

// SDL reports a place in the mode units of the window it came from; the
// machine's pointer is in the primary's, where that place lies on the
// screen. The known place moves with the primary (a monitor added, moved or
// removed) without a motion of its own. While the pointer is held SDL
// reports its own sum of the raw steps, which starts from where it last
// heard of the pointer, so the place is the real pointer's: the one the
// program compares with once the hold ends.
void DesktopEvents::placePointer(Uint32 windowId, int modeX, int modeY) {
    SDL_Window* primary = window();
    if (!primary) return;
    SDL_Window* from = SDL_GetWindowFromID(windowId);
    putPointerAt(held_ ? realPointer() : onScreen(from ? from : primary, modeX, modeY));
}

void DesktopEvents::putPointerAt(ScreenPlace place) {
    SDL_Window* primary = window();
    if (!primary) return;
    if (const WindowGeometry now = geometryOf(primary); now != known_.primary) {
        known_.primary = now;
        user::syncPointer(machinePoint(inMode(primary, known_.place)));
    }
    known_.place = place;
    user::placePointer(machinePoint(inMode(primary, place)));
}

// SDL reports the focus leaving one window before it reaches the next; only
// a focus that no saver window has got back is the program's deactivation.
void DesktopEvents::settleFocus() {
    if (!focusLeaving_) return;
    if (SDL_GetKeyboardFocus()) {
        focusLeaving_ = false;
        return;
    }
    if (SDL_GetTicks() - focusLeftAt_ < focusPatience) return;
    focusLeaving_ = false;
    settleHeldMotion();
    machine().service<input::MouseFeed>().lose();
    user::loseFocus();
}

void DesktopEvents::translate(const SDL_Event& event) {
    if (!hearsUser()) return;
    switch (event.type) {
        case SDL_KEYDOWN: translateKey(event.key); break;
        case SDL_MOUSEMOTION:
            if (held_)
                heldMoved_ = true;
            else
                placePointer(event.motion.windowID, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (const std::optional<MouseButton> button = buttonOf(event.button)) {
                placePointer(event.button.windowID, event.button.x, event.button.y);
                user::pressButton(*button, event.type == SDL_MOUSEBUTTONDOWN);
            }
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !focusLeaving_) {
                focusLeaving_ = true;
                focusLeftAt_ = SDL_GetTicks();
            }
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) user::loseFocus();
            break;
        case SDL_QUIT: user::loseFocus(); break;
        default: break;
    }
}

}  // namespace platform::desktop

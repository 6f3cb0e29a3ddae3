#include "desktop/sdl/sdl_events.h"

#include <SDL2/SDL.h>

#include "desktop/sdl/sdl_key_map.h"
#include "desktop/sdl/sdl_context.h"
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

void translateButton(const SDL_MouseButtonEvent& button, bool down) {
    MouseButton which;
    switch (button.button) {
        case SDL_BUTTON_LEFT: which = MouseButton::Left; break;
        case SDL_BUTTON_RIGHT: which = MouseButton::Right; break;
        case SDL_BUTTON_MIDDLE: which = MouseButton::Middle; break;
        default: return;
    }
    user::placePointer(POINT{button.x, button.y});
    user::pressButton(which, down);
}

}  // namespace

DesktopEvents::DesktopEvents() {
    // SDL would otherwise take SIGINT and SIGTERM over when it starts and
    // turn them into its own quit event; ours end the program properly.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

void DesktopEvents::pump() {
    if (signals_.pending() && user::inputWindow()) {
        signals_.clear();
        user::loseFocus();
    }
    if (auto state = monitorPower_.poll()) user::postSysCommand(SC_MONITORPOWER, *state);
    if (sleepNotice_.poll()) user::postPowerBroadcast(PBT_APMSUSPEND);
    if (videoAvailable()) pumpSdl();
}

void DesktopEvents::refreshPointer() {
    if (videoAvailable()) followWindow();
}

// Hides the system's pointer while the display's window exists, and puts the
// machine's pointer where the real one is when a window appears.
void DesktopEvents::followWindow() {
    SDL_Window* current = window();
    if (current == knownWindow_) return;
    knownWindow_ = current;
    if (!current) {
        SDL_ShowCursor(SDL_ENABLE);
        return;
    }
    SDL_ShowCursor(SDL_DISABLE);
    int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    SDL_GetWindowPosition(current, &windowX, &windowY);
    float x = static_cast<float>(globalX - windowX), y = static_cast<float>(globalY - windowY);
    if (SDL_Renderer* renderer = SDL_GetRenderer(current))
        SDL_RenderWindowToLogical(renderer, globalX - windowX, globalY - windowY, &x, &y);
    user::syncPointer(POINT{static_cast<LONG>(x), static_cast<LONG>(y)});
}

void DesktopEvents::pumpSdl() {
    followWindow();
    SDL_Event event;
    while (SDL_PollEvent(&event)) translate(event);
}

void DesktopEvents::translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: translateKey(event.key); break;
        case SDL_MOUSEMOTION: user::placePointer(POINT{event.motion.x, event.motion.y}); break;
        case SDL_MOUSEBUTTONDOWN: translateButton(event.button, true); break;
        case SDL_MOUSEBUTTONUP: translateButton(event.button, false); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_CLOSE)
                user::loseFocus();
            break;
        case SDL_QUIT: user::loseFocus(); break;
        default: break;
    }
}

}  // namespace platform::desktop

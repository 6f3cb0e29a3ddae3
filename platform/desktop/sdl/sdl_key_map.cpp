/*
 * Turns an SDL key code into a Windows virtual key, by arithmetic where both sides number a run of
 * keys consecutively and by a linear table search for the rest.
 */
#include "desktop/sdl/sdl_key_map.h"

#include <SDL2/SDL_keycode.h>

#include "win/user.h"

namespace platform::desktop {

namespace {

struct KeyPair {
    SDL_Keycode sdl;
    UINT vk;
};

// Left and right Shift, Ctrl and Alt share one virtual key each, while the two GUI keys stay
// distinct. Both Alts must give VK_MENU, which isSystemKey compares against.
constexpr KeyPair namedKeys[] = {
    {SDLK_SPACE, VK_SPACE},     {SDLK_ESCAPE, VK_ESCAPE},   {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN}, {SDLK_TAB, VK_TAB},         {SDLK_BACKSPACE, VK_BACK},
    {SDLK_LEFT, VK_LEFT},       {SDLK_RIGHT, VK_RIGHT},     {SDLK_UP, VK_UP},
    {SDLK_DOWN, VK_DOWN},       {SDLK_HOME, VK_HOME},       {SDLK_END, VK_END},
    {SDLK_PAGEUP, VK_PRIOR},    {SDLK_PAGEDOWN, VK_NEXT},   {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},   {SDLK_LSHIFT, VK_SHIFT},    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},   {SDLK_RCTRL, VK_CONTROL},   {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},       {SDLK_LGUI, VK_LWIN},       {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS}, {SDLK_PAUSE, VK_PAUSE},    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL}, {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD}, {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE},
};

}  // namespace

UINT virtualKeyFor(int sdlKeycode) {
    // Letters: SDL names them by their lower-case character, Windows by the
    // upper-case one. Digits are the same in both.
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) return static_cast<UINT>('A' + (sdlKeycode - SDLK_a));
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) return static_cast<UINT>(sdlKeycode);
    // F5 is four past F1, so it gives VK_F1 + 4. The run ends at F12 because SDL's codes for F13
    // and up do not follow on from it.
    if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12) return VK_F1 + static_cast<UINT>(sdlKeycode - SDLK_F1);
    if (sdlKeycode >= SDLK_KP_1 && sdlKeycode <= SDLK_KP_9) return VK_NUMPAD1 + static_cast<UINT>(sdlKeycode - SDLK_KP_1);
    // SDL numbers keypad 0 after keypad 9, so in the range above it would give VK_NUMPAD1 + 9,
    // which is VK_MULTIPLY.
    if (sdlKeycode == SDLK_KP_0) return VK_NUMPAD0;
    for (const KeyPair& pair : namedKeys)
        if (pair.sdl == sdlKeycode) return pair.vk;
    // Unlisted keys, such as a comma, end here, and translateKey then posts no message.
    return 0;
}

}  // namespace platform::desktop

/*
 * Each callback finds its OrderedKeyboard in `data` and calls the wrapped listener with that
 * listener's own data. The record carries state from one event to the next: keymap lets modifiers
 * through from then on, enter stores keys, key delivers them and leave forgets them.
 */
#include "desktop/wayland/wayland_keyboard_order.h"

namespace platform::desktop {

namespace {

OrderedKeyboard& ordered(void* data) { return *static_cast<OrderedKeyboard*>(data); }

void keymap(void* data, wl_keyboard* keyboard, uint32_t format, int32_t fd, uint32_t size) {
    OrderedKeyboard& self = ordered(data);
    // A keymap of another format is still passed on, but leaves modifiers held back.
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) self.keymapped = true;
    self.wrapped->keymap(self.data, keyboard, format, fd, size);
}

void enter(void* data, wl_keyboard* keyboard, uint32_t serial, wl_surface* surface, wl_array* keys) {
    OrderedKeyboard& self = ordered(data);
    if (!self.entered) {
        self.entered = true;
        const auto* first = static_cast<const uint32_t*>(keys->data);
        // The array's size is in bytes: 8 bytes are two keys.
        self.held.assign(first, first + keys->size / sizeof(uint32_t));
    }
    // An initialised empty array has allocated nothing, so it needs no release.
    wl_array none;
    wl_array_init(&none);
    self.wrapped->enter(self.data, keyboard, serial, surface, &none);
}

void leave(void* data, wl_keyboard* keyboard, uint32_t serial, wl_surface* surface) {
    OrderedKeyboard& self = ordered(data);
    self.held.clear();
    self.wrapped->leave(self.data, keyboard, serial, surface);
}

void key(void* data, wl_keyboard* keyboard, uint32_t serial, uint32_t time, uint32_t pressed, uint32_t state) {
    OrderedKeyboard& self = ordered(data);
    std::vector<uint32_t> held;
    // Taken out before the calls, so the keys are pressed once. If 30 is held and its release
    // arrives, the wrapped side hears 30 pressed, then 30 released.
    held.swap(self.held);
    for (const uint32_t each : held)
        self.wrapped->key(self.data, keyboard, serial, time, each, WL_KEYBOARD_KEY_STATE_PRESSED);
    self.wrapped->key(self.data, keyboard, serial, time, pressed, state);
}

void modifiers(void* data, wl_keyboard* keyboard, uint32_t serial, uint32_t depressed, uint32_t latched,
               uint32_t locked, uint32_t group) {
    OrderedKeyboard& self = ordered(data);
    if (!self.keymapped) return;
    self.wrapped->modifiers(self.data, keyboard, serial, depressed, latched, locked, group);
}

// Sent only to a keyboard of version 4 or later, whose listener has it.
void repeatInfo(void* data, wl_keyboard* keyboard, int32_t rate, int32_t delay) {
    OrderedKeyboard& self = ordered(data);
    self.wrapped->repeat_info(self.data, keyboard, rate, delay);
}

}  // namespace

const wl_keyboard_listener orderedKeyboardListener = {&keymap, &enter, &leave, &key, &modifiers, &repeatInfo};

}  // namespace platform::desktop

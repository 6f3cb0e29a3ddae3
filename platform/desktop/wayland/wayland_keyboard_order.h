// SDL 2.26's Wayland keyboard, fed the seat's keyboard events in an order
// it survives.
//
// A keyboard that appears with its first key (a virtual keyboard made for
// that key, a remote desktop's, an on-screen one, a Bluetooth keyboard
// waking up) enters the focused window with the key already in
// wl_keyboard.enter's array, before any wl_keyboard.modifiers has told the
// layout. SDL looks that array's keys up in layout XKB_LAYOUT_INVALID when
// the keymap's layout has no name (as a virtual keyboard's has not), and
// xkbcommon 1.5 wraps that index into one past the key's last layout: a
// read beyond the key's layouts, and a crash. Were it to survive, SDL would
// still turn only the modifiers of the array into presses, so that key
// would never reach the program.
//
// So every wl_keyboard's listener is wrapped: enter reaches SDL with no
// keys, and the keys held at a keyboard's first enter are pressed on SDL's
// side just before the keyboard's next key event, with that event's time
// (the compositor's clock, in which SDL counts its key repeat). By then the
// compositor has sent the modifiers that must follow every enter, so SDL
// knows the layout. Later enters of the same keyboard (the focus moving
// between the program's windows) press nothing: those keys were pressed
// elsewhere. A leave drops what was held.
//
// And SDL makes its xkb state only from a keymap: a modifiers event before
// the seat's first XKB keymap (a keyboard whose compositor has no keymap to
// send, as sway has none once the seat's newest keyboard went while an
// older one stays) would update a state that is not there. Such modifiers
// are not passed on; there is nothing for them to modify.
//
// The wrapping happens in the program's own wl_proxy_add_listener, which
// SDL's calls reach before libwayland-client's (wayland_keyboard_order.cpp).
//
// Contract: the thread that dispatches the keyboard's queue (SDL's main
// thread); a record outlives its keyboard and is taken again by the next
// keyboard with the same listener and data (a seat makes its next keyboard
// after the last one went), which SDL's seat also keeps its keymap across.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <vector>

namespace platform::desktop {

struct OrderedKeyboard {
    const wl_keyboard_listener* wrapped = nullptr;
    void* data = nullptr;
    bool keymapped = false;      // the wrapped side has had an XKB keymap, of this keyboard or an earlier one
    bool entered = false;        // this keyboard has entered once
    std::vector<uint32_t> held;  // keys of its first enter not pressed on the wrapped side yet

    // The seat's next keyboard: what the wrapped side keeps stays.
    void takeNextKeyboard() {
        entered = false;
        held.clear();
    }
};

// The listener that stands in for `wrapped`, with the OrderedKeyboard as
// its data.
extern const wl_keyboard_listener orderedKeyboardListener;

}  // namespace platform::desktop

// The order in which SDL's Wayland keyboard gets the seat's keyboard
// events: never an enter with keys; the keys a keyboard brought with its
// first enter pressed just before its next key event, at that event's
// time; no modifiers before an XKB keymap; and every wl_keyboard's listener
// put behind that order.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-client.h>

#include <functional>
#include <string>
#include <vector>

#include "desktop/wayland/wayland_keyboard_order.h"

namespace {

using platform::desktop::OrderedKeyboard;
using platform::desktop::orderedKeyboardListener;

// What the wrapped listener (SDL's, in the program) was told, one line an event.
std::vector<std::string> told;

// The array's size is in bytes, so it is divided by the 4 bytes of a key code. No keys give an
// empty text, which makes a clean enter read just "enter"; a key 30 passed on with it would read
// "enter 30" and fail the comparison.
std::string keysOf(const wl_array* keys) {
    std::string listed;
    for (size_t at = 0; at < keys->size / sizeof(uint32_t); ++at)
        listed += " " + std::to_string(static_cast<const uint32_t*>(keys->data)[at]);
    return listed;
}

void keymap(void*, wl_keyboard*, uint32_t, int32_t, uint32_t) { told.push_back("keymap"); }
void enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array* keys) { told.push_back("enter" + keysOf(keys)); }
void leave(void*, wl_keyboard*, uint32_t, wl_surface*) { told.push_back("leave"); }
// The time is recorded as well, because a press the order adds must carry the time of the event
// that brought it out.
void key(void*, wl_keyboard*, uint32_t, uint32_t time, uint32_t pressed, uint32_t state) {
    told.push_back("key " + std::to_string(pressed) + (state == WL_KEYBOARD_KEY_STATE_PRESSED ? " down" : " up") +
                   " at " + std::to_string(time));
}
// Of the modifier state just the group is recorded; the tests ask whether the event came through,
// not what the masks were.
void modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t group) {
    told.push_back("modifiers group " + std::to_string(group));
}
void repeatInfo(void*, wl_keyboard*, int32_t, int32_t) { told.push_back("repeat info"); }
// Filled by position, so the order must be that of the protocol's events: keymap, enter, leave,
// key, modifiers, repeat info.
const wl_keyboard_listener recording = {&keymap, &enter, &leave, &key, &modifiers, &repeatInfo};

// The compositor's side: the events as it sends them.
struct Compositor {
    // Made anew with each Compositor, so no held key or keymap is carried from one case to the
    // next.
    OrderedKeyboard keyboard{&recording, nullptr};
    wl_array keys{};
    Compositor() { wl_array_init(&keys); }
    ~Compositor() { wl_array_release(&keys); }

    // The array is released and set up again, because a released wl_array may not be added to.
    // Adding returns the place of the new element, which is filled at once.
    void enterWith(std::vector<uint32_t> held) {
        wl_array_release(&keys);
        wl_array_init(&keys);
        for (uint32_t each : held) *static_cast<uint32_t*>(wl_array_add(&keys, sizeof each)) = each;
        // A listener's first argument is its user data, here the record of the order. The keyboard
        // and the surface may be null, as the recorders ignore them.
        orderedKeyboardListener.enter(&keyboard, nullptr, 1, nullptr, &keys);
    }
    void keymapped(uint32_t format = WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        // No real keymap is sent: the descriptor is -1 and the size 0. The format is what the
        // cases vary.
        orderedKeyboardListener.keymap(&keyboard, nullptr, format, -1, 0);
    }
    void modifiers() { orderedKeyboardListener.modifiers(&keyboard, nullptr, 2, 0, 0, 0, 0); }
    void leave() { orderedKeyboardListener.leave(&keyboard, nullptr, 3, nullptr); }
    // The key comes before the time here, but the protocol's event has the time first, so the two
    // change places in the call.
    void key(uint32_t which, bool down, uint32_t time) {
        orderedKeyboardListener.key(&keyboard, nullptr, 4, time, which,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    }
};

struct Case {
    const char* what;
    // Plays the compositor's events in order, and wrappedHears is the full list expected from
    // them, so an extra event fails a case just as a missing one does.
    std::function<void(Compositor&)> sent;
    std::vector<std::string> wrappedHears;
};

TEST(KeyboardOrder, NeverAnEnterWithKeysNorModifiersBeforeAKeymap) {
    const Case cases[] = {
        {"a keyboard that appears with its key held, then lets it go",
         [](Compositor& c) {
             c.keymapped();
             // Key 30 is held back from the enter. The release at 5000 brings out its press first,
             // with the same time, so the wrapped side does not see a release without a press.
             c.enterWith({30});
             c.modifiers();
             c.key(30, false, 5000);
         },
         {"keymap", "enter", "modifiers group 0", "key 30 down at 5000", "key 30 up at 5000"}},
        {"the held key pressed before another key's press",
         [](Compositor& c) {
             c.keymapped();
             // Both held keys are pressed in the order of the enter's array, 42 and then 30, and
             // both at 700, ahead of the press of 57.
             c.enterWith({42, 30});
             c.modifiers();
             c.key(57, true, 700);
         },
         {"keymap", "enter", "modifiers group 0", "key 42 down at 700", "key 30 down at 700", "key 57 down at 700"}},
        {"a keyboard that enters with nothing held",
         [](Compositor& c) {
             c.keymapped();
             c.enterWith({});
             c.modifiers();
             c.key(30, true, 10);
             c.key(30, false, 90);
         },
         {"keymap", "enter", "modifiers group 0", "key 30 down at 10", "key 30 up at 90"}},
        {"a later enter (the focus moving between windows) presses nothing",
         [](Compositor& c) {
             c.keymapped();
             c.enterWith({});
             c.leave();
             // Key 57 is held, but this is the keyboard's second enter, so it is neither listed
             // nor pressed; its release at 300 goes through alone.
             c.enterWith({57});
             c.modifiers();
             c.key(57, false, 300);
         },
         {"keymap", "enter", "leave", "enter", "modifiers group 0", "key 57 up at 300"}},
        {"a leave drops what the first enter held",
         [](Compositor& c) {
             c.keymapped();
             c.enterWith({30});
             // The leave comes before any key event, so the press of 30 that was waiting is
             // forgotten, and the release at 300 must not bring it out.
             c.leave();
             c.enterWith({});
             c.modifiers();
             c.key(30, false, 300);
         },
         {"keymap", "enter", "leave", "enter", "modifiers group 0", "key 30 up at 300"}},
        {"the held keys are pressed once",
         [](Compositor& c) {
             c.keymapped();
             c.enterWith({30});
             c.modifiers();
             c.key(30, false, 100);
             // The release at 100 has used up the held key, so this second key event adds nothing
             // before itself.
             c.key(31, true, 200);
         },
         {"keymap", "enter", "modifiers group 0", "key 30 down at 100", "key 30 up at 100", "key 31 down at 200"}},
        {"modifiers before any keymap are not passed on",
         [](Compositor& c) {
             c.enterWith({});
             // Dropped for good, not kept until the keymap comes: just the modifiers sent after it
             // are heard.
             c.modifiers();
             c.keymapped();
             c.modifiers();
         },
         {"enter", "keymap", "modifiers group 0"}},
        {"a keyboard without a keymap (the compositor has none to send) is not keymapped",
         [](Compositor& c) {
             // The keymap event itself is passed on, but its format says there is no keymap, so
             // the modifiers after it are still held back.
             c.keymapped(WL_KEYBOARD_KEYMAP_FORMAT_NO_KEYMAP);
             c.enterWith({});
             c.modifiers();
         },
         {"keymap", "enter"}},
    };
    for (const Case& c : cases) {
        // The list is shared by all the recorders in the file, so it must be emptied before a case
        // or it would begin with the last one's events.
        told.clear();
        Compositor compositor;
        c.sent(compositor);
        EXPECT_EQ(told, c.wrappedHears) << c.what;
    }
}

// A connection that sends nowhere: enough to make proxies of.
struct Connection {
    int ends[2] = {-1, -1};
    wl_display* display = nullptr;
    Connection() {
        // Both ends stay in this process. Nothing reads the far end, and no test here waits for an
        // answer from it.
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        display = wl_display_connect_to_fd(ends[0]);
    }
    ~Connection() {
        // Disconnecting also closes ends[0], which the display took over when it connected. Just
        // the far end is left to close by hand.
        if (display) wl_display_disconnect(display);
        close(ends[1]);
    }
    wl_proxy* made(const wl_interface& interface) {
        // The display is itself a proxy at its start, which is what the cast relies on. This makes
        // an object on the client's side and sends no request for it.
        return static_cast<wl_proxy*>(wl_proxy_create(reinterpret_cast<wl_proxy*>(display), &interface));
    }
};

TEST(KeyboardOrder, EveryKeyboardsListenerIsPutBehindTheOrderAndOthersAreLeftAlone) {
    Connection connection;
    ASSERT_NE(connection.display, nullptr);
    // Just its address matters: it plays the data the wrapped listener was registered with.
    int seat = 0;
    wl_proxy* first = connection.made(wl_keyboard_interface);
    ASSERT_EQ(wl_keyboard_add_listener(reinterpret_cast<wl_keyboard*>(first), &recording, &seat), 0);
    EXPECT_EQ(wl_proxy_get_listener(first), reinterpret_cast<const void*>(&orderedKeyboardListener));
    // The proxy's data is now the order's own record and no longer &seat. The record keeps the
    // wrapped listener and its data, so that events can be passed on to them.
    auto* record = static_cast<OrderedKeyboard*>(wl_proxy_get_user_data(first));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->wrapped, &recording);
    EXPECT_EQ(record->data, &seat);

    // The seat's next keyboard, after the first went, starts afresh, but the
    // keymap the wrapped side was given stays with it.
    orderedKeyboardListener.keymap(record, nullptr, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, -1, 0);
    wl_array held;
    wl_array_init(&held);
    *static_cast<uint32_t*>(wl_array_add(&held, sizeof(uint32_t))) = 30;
    told.clear();
    orderedKeyboardListener.enter(record, nullptr, 1, nullptr, &held);
    wl_array_release(&held);
    EXPECT_TRUE(record->entered);
    // The first keyboard goes before the next is made, as when a seat loses its keyboard and gets
    // another.
    wl_proxy_destroy(first);
    wl_proxy* next = connection.made(wl_keyboard_interface);
    ASSERT_EQ(wl_keyboard_add_listener(reinterpret_cast<wl_keyboard*>(next), &recording, &seat), 0);
    auto* again = static_cast<OrderedKeyboard*>(wl_proxy_get_user_data(next));
    EXPECT_EQ(again->wrapped, &recording);
    // Back to false, so the next enter counts as a first one again and its held keys will be
    // pressed. The keymap flag below stays true, so modifiers need not wait for a new keymap.
    EXPECT_FALSE(again->entered);
    EXPECT_TRUE(again->keymapped);
    EXPECT_TRUE(again->held.empty());
    wl_proxy_destroy(next);

    // Any other proxy keeps its own listener and data.
    static const wl_pointer_listener pointerListener = {};
    wl_proxy* pointer = connection.made(wl_pointer_interface);
    ASSERT_EQ(wl_pointer_add_listener(reinterpret_cast<wl_pointer*>(pointer), &pointerListener, &seat), 0);
    EXPECT_EQ(wl_proxy_get_listener(pointer), reinterpret_cast<const void*>(&pointerListener));
    // The data is still the caller's own pointer, with no record put in between as there is for a
    // keyboard.
    EXPECT_EQ(wl_proxy_get_user_data(pointer), &seat);
    // Destroyed here, before the connection's destructor disconnects the display the proxy belongs
    // to.
    wl_proxy_destroy(pointer);
}

}  // namespace

// Puts each wl_keyboard's listener behind the ordered one
// (wayland_keyboard_order.h), so that SDL's keyboard never sees an enter
// with keys.
//
// SDL's Wayland driver makes its wl_keyboard itself and keeps it to itself,
// so the wrapping is done where every listener passes: libwayland-client's
// wl_proxy_add_listener, which this program defines again. SDL is linked
// against libwayland-client, so its calls reach the program's definition
// first (the dynamic linker looks in the program before the libraries);
// this one hands every other proxy straight on to the library's.
#include <dlfcn.h>
#include <wayland-client.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "desktop/wayland/wayland_keyboard_order.h"

namespace platform::desktop {

namespace {

using AddListener = int (*)(wl_proxy*, void (**)(void), void*);

AddListener librarysAddListener() {
    static const auto found = reinterpret_cast<AddListener>(dlsym(RTLD_NEXT, "wl_proxy_add_listener"));
    return found;
}

// One record per listener and data (a seat of SDL's), taken again by that
// seat's next keyboard; they last as long as the program.
struct OrderedKeyboards {
    std::mutex lock;
    std::vector<std::unique_ptr<OrderedKeyboard>> records;

    OrderedKeyboard* recordFor(const wl_keyboard_listener* wrapped, void* data) {
        std::lock_guard<std::mutex> held(lock);
        for (auto& record : records) {
            if (record->wrapped == wrapped && record->data == data) {
                record->takeNextKeyboard();
                return record.get();
            }
        }
        records.push_back(std::make_unique<OrderedKeyboard>());
        records.back()->wrapped = wrapped;
        records.back()->data = data;
        return records.back().get();
    }
};

OrderedKeyboards& orderedKeyboards() {
    static OrderedKeyboards keyboards;
    return keyboards;
}

bool isKeyboard(wl_proxy* proxy) { return std::strcmp(wl_proxy_get_class(proxy), wl_keyboard_interface.name) == 0; }

}  // namespace

}  // namespace platform::desktop

extern "C" int wl_proxy_add_listener(wl_proxy* proxy, void (**implementation)(void), void* data) {
    using namespace platform::desktop;
    const AddListener library = librarysAddListener();
    if (!library) return -1;
    if (!proxy || !isKeyboard(proxy)) return library(proxy, implementation, data);
    OrderedKeyboard* record =
        orderedKeyboards().recordFor(reinterpret_cast<const wl_keyboard_listener*>(implementation), data);
    return library(proxy, reinterpret_cast<void (**)(void)>(const_cast<wl_keyboard_listener*>(&orderedKeyboardListener)),
                   record);
}

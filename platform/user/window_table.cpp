/*
 * Stores windows by handle and classes in a list, all under one non-recursive mutex. Sibling order
 * lives outside the windows map: zOrder_ holds the top-level windows and each parent's children
 * list holds its own, so add, remove and raise must keep those lists in step with the map. Lookups
 * return copies, which go stale as soon as the lock is released; lasting changes go through
 * update. The constructor registers the predefined classes and then creates the desktop window.
 */
#include "user/window_table.h"

#include <algorithm>
#include <cctype>

#include "user/dialog_window.h"

namespace platform::user {

namespace {

uintptr_t key(HWND handle) { return reinterpret_cast<uintptr_t>(handle); }

WindowClass systemClass(const char* name, WNDPROC proc) {
    WindowClass c;
    c.name = name;
    c.proc = proc;
    c.system = true;
    return c;
}

}  // namespace

// Compares up to the end of a, then requires b to end there too. "Butt" against "Button" passes
// the loop but fails at the last line, where b[4] is 'o'; the other way round, the loop stops at
// b's terminator and reads no further.
bool sameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == '\0') return false;
        // tolower is undefined for negative values, which a plain char above 0x7F can have; hence
        // the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return b[i] == '\0';
}

WindowTable::WindowTable() {
    registerClass(systemClass("#32769", DefWindowProcA));
    registerClass(systemClass("#32770", dialogWindowProc));
    registerClass(systemClass("Static", DefWindowProcA));
    registerClass(systemClass("Button", DefWindowProcA));

    Window desk;
    desk.className = "#32769";
    desk.rect = {0, 0, screenWidth, screenHeight};
    desk.proc = DefWindowProcA;
    desk.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    // Marked foreign so that ownedBy skips it and it is not taken for a window of the program.
    desk.foreign = true;
    desk.handle = reinterpret_cast<HWND>(nextHandle_);
    nextHandle_ += 0x10;
    desktop_ = desk.handle;
    // Put straight into the map, not through add, so the desktop never appears in zOrder_ and
    // topLevel does not list it. It takes handle 0x20010; the first window added gets 0x20020.
    windows_.emplace(key(desktop_), std::move(desk));
}

ATOM WindowTable::registerClass(WindowClass windowClass) {
    std::lock_guard guard(lock_);
    for (const WindowClass& c : classes_)
        if (sameName(c.name, windowClass.name.c_str())) return 0;
    // Atoms are used up only by successful registrations. The constructor's four classes take
    // 0xC000 to 0xC003.
    windowClass.atom = nextAtom_++;
    classes_.push_back(std::move(windowClass));
    return classes_.back().atom;
}

bool WindowTable::unregisterClass(const char* name) {
    std::lock_guard guard(lock_);
    auto found = std::find_if(classes_.begin(), classes_.end(), [&](const WindowClass& c) {
        // Windows already created from the class carry their own copy of its name and procedure,
        // so erasing the class leaves them working.
        return !c.system && (IS_INTRESOURCE(name) ? c.atom == LOWORD(name) : sameName(c.name, name));
    });
    if (found == classes_.end()) return false;
    classes_.erase(found);
    return true;
}

std::optional<WindowClass> WindowTable::findClass(const char* nameOrAtom) const {
    std::lock_guard guard(lock_);
    for (const WindowClass& c : classes_) {
        if (IS_INTRESOURCE(nameOrAtom) ? c.atom == LOWORD(nameOrAtom) : sameName(c.name, nameOrAtom)) return c;
    }
    return std::nullopt;
}

HWND WindowTable::add(Window window) {
    std::lock_guard guard(lock_);
    window.handle = reinterpret_cast<HWND>(nextHandle_);
    nextHandle_ += 0x10;
    // Saved now because window is moved into the map before the return.
    HWND handle = window.handle;
    // Only the first window of the program sets this; later ones on other threads leave it alone.
    if (!window.foreign && !interfaceThread_) interfaceThread_ = window.thread;
    if (window.parent) {
        auto parent = windows_.find(key(window.parent));
        if (parent != windows_.end()) parent->second.children.push_back(handle);
    } else {
        zOrder_.insert(zOrder_.begin(), handle);
    }
    windows_.emplace(key(handle), std::move(window));
    return handle;
}

// Children are not removed along with the window, so a caller taking down a whole family must
// remove the descendants itself, as DestroyWindow does.
void WindowTable::remove(HWND handle) {
    std::lock_guard guard(lock_);
    auto found = windows_.find(key(handle));
    if (found == windows_.end() || handle == desktop_) return;
    if (HWND parent = found->second.parent) {
        auto p = windows_.find(key(parent));
        if (p != windows_.end()) std::erase(p->second.children, handle);
    }
    std::erase(zOrder_, handle);
    if (foreground_ == handle) foreground_ = nullptr;
    windows_.erase(found);
}

std::optional<Window> WindowTable::get(HWND handle) const {
    std::lock_guard guard(lock_);
    auto found = windows_.find(key(handle));
    if (found == windows_.end()) return std::nullopt;
    return found->second;
}

bool WindowTable::exists(HWND handle) const {
    std::lock_guard guard(lock_);
    return windows_.count(key(handle)) != 0;
}

// The change runs with the mutex held, so it must not call back into the table: locking a
// std::mutex twice on one thread is undefined and usually hangs.
bool WindowTable::update(HWND handle, const std::function<void(Window&)>& change) {
    std::lock_guard guard(lock_);
    auto found = windows_.find(key(handle));
    if (found == windows_.end()) return false;
    change(found->second);
    return true;
}

std::vector<HWND> WindowTable::topLevel() const {
    std::lock_guard guard(lock_);
    return zOrder_;
}

std::vector<HWND> WindowTable::children(HWND parent) const {
    std::lock_guard guard(lock_);
    if (parent == nullptr || parent == desktop_) return zOrder_;
    auto found = windows_.find(key(parent));
    if (found == windows_.end()) return {};
    return found->second.children;
}

std::vector<HWND> WindowTable::descendants(HWND parent) const {
    std::lock_guard guard(lock_);
    std::vector<HWND> out;
    collectDescendants(parent, out);
    return out;
}

// The caller must already hold the lock; that also keeps the list pointer valid during the walk.
// If A has children B and C, and B has child D, the result for A is B, D, C: a parent always
// precedes its own descendants.
void WindowTable::collectDescendants(HWND parent, std::vector<HWND>& out) const {
    const std::vector<HWND>* list = &zOrder_;
    if (parent != nullptr && parent != desktop_) {
        auto found = windows_.find(key(parent));
        if (found == windows_.end()) return;
        list = &found->second.children;
    }
    for (HWND child : *list) {
        out.push_back(child);
        collectDescendants(child, out);
    }
}

std::vector<HWND> WindowTable::ownedBy(std::thread::id thread) const {
    std::lock_guard guard(lock_);
    std::vector<HWND> out;
    for (const auto& [id, w] : windows_)
        if (!w.foreign && w.thread == thread) out.push_back(w.handle);
    return out;
}

void WindowTable::raise(HWND handle) {
    std::lock_guard guard(lock_);
    auto found = windows_.find(key(handle));
    if (found == windows_.end()) return;
    std::vector<HWND>* list = &zOrder_;
    if (found->second.parent) {
        auto p = windows_.find(key(found->second.parent));
        if (p == windows_.end()) return;
        list = &p->second.children;
    }
    // The desktop is in no sibling list, so raising it ends here without effect.
    auto at = std::find(list->begin(), list->end(), handle);
    if (at == list->end()) return;
    list->erase(at);
    list->insert(list->begin(), handle);
}

HWND WindowTable::foreground() const {
    std::lock_guard guard(lock_);
    return foreground_;
}

void WindowTable::setForeground(HWND handle) {
    std::lock_guard guard(lock_);
    // The handle is stored unchecked; null means no foreground window.
    foreground_ = handle;
}

std::optional<std::thread::id> WindowTable::interfaceThread() const {
    std::lock_guard guard(lock_);
    return interfaceThread_;
}

WindowTable& windows() { return machine().service<WindowTable>(); }

}  // namespace platform::user

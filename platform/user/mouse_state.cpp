/*
 * Guards the pointer, button and cursor state with one mutex that each MouseState method takes for
 * itself. The methods that change state tell the listeners nothing; they hear only what a caller
 * passes to notify. That call works on a copy of the listener list, so the lock is free while they
 * run.
 */
#include "user/mouse_state.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "user/window_table.h"

namespace platform::user {

POINT MouseState::position() const {
    std::lock_guard guard(lock_);
    return position_;
}

POINT MouseState::moveTo(POINT target) {
    std::lock_guard guard(lock_);
    // The largest valid coordinate is one less than the screen size. From (400, 300), a target of
    // (900, -5) becomes (799, 0), and the returned movement is (399, -300), not the distance asked
    // for.
    target.x = std::clamp<LONG>(target.x, 0, screenWidth - 1);
    target.y = std::clamp<LONG>(target.y, 0, screenHeight - 1);
    POINT moved{target.x - position_.x, target.y - position_.y};
    position_ = target;
    return moved;
}

bool MouseState::swapped() const {
    std::lock_guard guard(lock_);
    return swapped_;
}

bool MouseState::setSwapped(bool swap) {
    std::lock_guard guard(lock_);
    return std::exchange(swapped_, swap);
}

void MouseState::setButton(MouseButton button, bool down) {
    std::lock_guard guard(lock_);
    buttons_[static_cast<int>(button)] = down;
}

WPARAM MouseState::keyFlags() const {
    std::lock_guard guard(lock_);
    // The flags name logical buttons: with swapped buttons the physical
    // left one is the right one.
    bool left = swapped_ ? buttons_[1] : buttons_[0];
    // With swapped buttons, only buttons_[0] down gives MK_RBUTTON.
    bool right = swapped_ ? buttons_[0] : buttons_[1];
    return (left ? MK_LBUTTON : 0) | (right ? MK_RBUTTON : 0) | (buttons_[2] ? MK_MBUTTON : 0);
}

HCURSOR MouseState::cursor() const {
    std::lock_guard guard(lock_);
    return cursor_;
}

HCURSOR MouseState::setCursor(HCURSOR cursor) {
    std::lock_guard guard(lock_);
    return std::exchange(cursor_, cursor);
}

int MouseState::changeShowCount(int delta) {
    std::lock_guard guard(lock_);
    // The new count is returned, unlike the setters here, which return the old value.
    showCount_ += delta;
    return showCount_;
}

int MouseState::addListener(Listener listener) {
    std::lock_guard guard(lock_);
    int id = nextListener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void MouseState::removeListener(int id) {
    std::lock_guard guard(lock_);
    listeners_.erase(id);
}

void MouseState::notify(const MouseEvent& event) {
    std::vector<Listener> targets;
    {
        // Copying under the lock keeps the iteration valid if another thread adds or removes a
        // listener meanwhile.
        std::lock_guard guard(lock_);
        for (auto& [id, l] : listeners_) targets.push_back(l);
    }
    for (Listener& l : targets) l(event);
}

MouseState& mouse() { return machine().service<MouseState>(); }

}  // namespace platform::user

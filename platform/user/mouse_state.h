// The machine's mouse: pointer position, buttons, swap setting, and the
// cursor the program chose.
//
// Contract: the hosts move the pointer and press buttons through
// user/input.h on the main thread; any thread may read. Listeners (a mouse
// device of the input services) hear every physical movement and button
// change, on the thread that reported it; they must not call back into the
// mouse state.
#pragma once

#include <functional>
#include <map>
#include <mutex>

#include "core/machine.h"
#include "win/user.h"

namespace platform::user {

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

struct MouseEvent {
    int dx = 0, dy = 0;       // pointer movement, screen pixels
    int button = -1;          // a physical MouseButton, or -1 for a movement
    bool down = false;
};

class MouseState : public MachineService {
public:
    using Listener = std::function<void(const MouseEvent&)>;

    POINT position() const;
    // Moves the pointer, kept on the screen; returns the movement made.
    POINT moveTo(POINT target);
    bool swapped() const;
    bool setSwapped(bool swap);  // returns the previous setting
    // Physical button state, for the MK_ flags of mouse messages.
    void setButton(MouseButton button, bool down);
    WPARAM keyFlags() const;

    HCURSOR cursor() const;
    HCURSOR setCursor(HCURSOR cursor);
    int changeShowCount(int delta);

    int addListener(Listener listener);
    void removeListener(int id);
    void notify(const MouseEvent& event);

private:
    mutable std::mutex lock_;
    POINT position_{400, 300};
    bool swapped_ = false;
    bool buttons_[3] = {false, false, false};
    HCURSOR cursor_ = nullptr;
    int showCount_ = 0;
    std::map<int, Listener> listeners_;
    int nextListener_ = 1;
};

MouseState& mouse();

}  // namespace platform::user

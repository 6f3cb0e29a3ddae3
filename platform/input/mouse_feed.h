// The machine's raw mouse: what the host reports of the physical mouse, for
// the DirectInput mouse devices.
//
// Contract: a host calls step(), button(), wheel() and lose() from whichever
// thread hears the mouse (the desktop's SDL event watch, a sim script);
// each call reaches every live mouse device before it returns, so a device's
// notification event is set by then. Devices attach when they are created
// and detach in their last Release; attach() and detach() may come from any
// thread. settle() lets a test wait until every acquired device's records
// have been read out by its program (a read that found the buffer empty
// after the last record arrived), with a bound on the real time it waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/machine.h"

namespace platform::input {

// What a device hears; the feed calls these under its own lock.
class MouseSink {
public:
    virtual void step(int dx, int dy) = 0;
    virtual void button(int index, bool down) = 0;
    virtual void wheel(int delta) = 0;
    virtual void lose() = 0;
    // True when nothing it has gathered is left unread.
    virtual bool drained() = 0;

protected:
    ~MouseSink() = default;
};

class MouseFeed : public MachineService {
public:
    // A relative movement in device units (one per screen pixel).
    void step(int dx, int dy);
    // Physical button 0 (left), 1 (right), 2 (middle), 3.
    void button(int index, bool down);
    void wheel(int delta);
    // The program lost the input (its window left the foreground).
    void lose();

    void attach(MouseSink* sink);
    void detach(MouseSink* sink);

    // Devices call this after a read that found their buffer empty.
    void noteDrained();
    // False when the time ran out first.
    bool settle(std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

private:
    std::mutex lock_;
    std::condition_variable drainedSignal_;
    std::vector<MouseSink*> sinks_;
};

}  // namespace platform::input

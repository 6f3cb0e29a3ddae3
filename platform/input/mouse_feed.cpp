/*
 * Passes each mouse event on to every attached sink, in the order they were attached. One lock
 * covers the list and the calls made through it, so a sink cannot be detached in the middle of an
 * event. The same lock and a condition variable let settle() wait for the sinks to be read out.
 */
#include "input/mouse_feed.h"

#include <algorithm>

namespace platform::input {

void MouseFeed::step(int dx, int dy) {
    std::lock_guard<std::mutex> guard(lock_);
    for (MouseSink* sink : sinks_) sink->step(dx, dy);
}

void MouseFeed::button(int index, bool down) {
    std::lock_guard<std::mutex> guard(lock_);
    for (MouseSink* sink : sinks_) sink->button(index, down);
}

void MouseFeed::wheel(int delta) {
    std::lock_guard<std::mutex> guard(lock_);
    for (MouseSink* sink : sinks_) sink->wheel(delta);
}

void MouseFeed::lose() {
    std::lock_guard<std::mutex> guard(lock_);
    for (MouseSink* sink : sinks_) sink->lose();
}

void MouseFeed::attach(MouseSink* sink) {
    std::lock_guard<std::mutex> guard(lock_);
    sinks_.push_back(sink);
}

void MouseFeed::detach(MouseSink* sink) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
    }
    // The sink just removed may have been the last one with unread records.
    drainedSignal_.notify_all();
}

void MouseFeed::noteDrained() {
    // Taking the lock orders the notice after the waiter's check.
    { std::lock_guard<std::mutex> guard(lock_); }
    drainedSignal_.notify_all();
}

// The sinks are asked again after every notice, with the lock held. With no sinks attached it
// returns true at once.
bool MouseFeed::settle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(lock_);
    return drainedSignal_.wait_for(guard, limit, [this] {
        return std::all_of(sinks_.begin(), sinks_.end(), [](MouseSink* sink) { return sink->drained(); });
    });
}

}  // namespace platform::input

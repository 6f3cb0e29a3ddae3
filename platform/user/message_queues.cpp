/*
 * Keeps each thread's posted messages, quit flag and timers in one map under one lock, and creates
 * a queue the first time its thread is named. Posts and quits raise a counter and wake the
 * waiters, while timers are only found by asking with the current time. PeekMessageA asks for
 * posted messages, then the quit flag, then paint, then due timers, so WM_QUIT waits until no
 * posted message passes the filter.
 */
#include "user/message_queues.h"

#include <algorithm>

#include "user/window_table.h"

namespace platform::user {

namespace {
// Wrapping comparison of machine-clock times, like the tick count's.
bool reached(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }

UINT kindOfPosted(UINT message) {
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return QS_KEY;
    if (message == WM_MOUSEMOVE) return QS_MOUSEMOVE;
    if (message > WM_MOUSEMOVE && message <= WM_MOUSELAST) return QS_MOUSEBUTTON;
    return QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
}
}  // namespace

bool MessageFilter::acceptsMessage(UINT message) const {
    if (first == 0 && last == 0) return true;
    // Both ends are included; a range whose first exceeds its last accepts nothing.
    return message >= first && message <= last;
}

bool MessageFilter::accepts(HWND window, UINT message) const {
    if (!acceptsMessage(message)) return false;
    if (anyWindow) return true;
    if (threadOnly) return window == nullptr;
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

bool MessageQueues::pumpsHostEvents(std::thread::id thread) const {
    return thread == windows().interfaceThread().value_or(firstUser_);
}

// References into the map stay valid when other threads' queues are added, but their contents may
// be touched only under the lock.
MessageQueues::ThreadQueue& MessageQueues::queueOf(std::thread::id thread) { return queues_[thread]; }

void MessageQueues::post(std::thread::id thread, const MSG& message) {
    {
        std::lock_guard guard(lock_);
        ThreadQueue& q = queueOf(thread);
        q.posted.push_back(message);
        ++q.postCount;
    }
    // All threads wait on the same condition variable, so notify_one could wake the wrong one;
    // each waiter checks its own counter.
    posted_.notify_all();
}

void MessageQueues::postQuit(std::thread::id thread, int exitCode) {
    {
        std::lock_guard guard(lock_);
        ThreadQueue& q = queueOf(thread);
        q.quitPosted = true;
        q.quitCode = exitCode;
        // Counted like a post, so that a thread idling in waitForPost wakes for the quit.
        ++q.postCount;
    }
    posted_.notify_all();
}

bool MessageQueues::takePosted(std::thread::id thread, const MessageFilter& filter, bool remove, MSG& out) {
    std::lock_guard guard(lock_);
    ThreadQueue& q = queueOf(thread);
    // Takes the oldest message that passes; those the filter rejects keep their place and order.
    auto found = std::find_if(q.posted.begin(), q.posted.end(),
                              [&](const MSG& m) { return filter.accepts(m.hwnd, m.message); });
    if (found == q.posted.end()) return false;
    out = *found;
    if (remove) q.posted.erase(found);
    return true;
}

bool MessageQueues::takeQuit(std::thread::id thread, const MessageFilter& filter, bool remove, int& exitCode) {
    std::lock_guard guard(lock_);
    ThreadQueue& q = queueOf(thread);
    // Only the range is checked, since WM_QUIT belongs to no window: a filter for one window still
    // receives it.
    if (!q.quitPosted || !filter.acceptsMessage(WM_QUIT)) return false;
    exitCode = q.quitCode;
    if (remove) q.quitPosted = false;
    return true;
}

UINT_PTR MessageQueues::setTimer(std::thread::id thread, HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc,
                                 uint32_t now) {
    std::lock_guard guard(lock_);
    // The caller's id is ignored here: the first such timer gets 0x7FF0, the next 0x7FF1.
    if (!window) id = nextThreadTimerId_++;
    // Setting a window's timer again under the same id replaces the old one, even one held in
    // another thread's queue.
    for (auto& [owner, q] : queues_) std::erase_if(q.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    // The sum may wrap past 32 bits; reached() still orders it correctly while due and now lie
    // less than 2^31 ms apart.
    queueOf(thread).timers.push_back(Timer{window, id, elapse, proc, now + elapse});
    return id;
}

bool MessageQueues::killTimer(HWND window, UINT_PTR id) {
    std::lock_guard guard(lock_);
    size_t removed = 0;
    for (auto& [owner, q] : queues_)
        removed += std::erase_if(q.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    return removed != 0;
}

TIMERPROC MessageQueues::timerProc(HWND window, UINT_PTR id) {
    std::lock_guard guard(lock_);
    for (auto& [owner, q] : queues_)
        for (const Timer& t : q.timers)
            if (t.window == window && t.id == id) return t.proc;
    return nullptr;
}

void MessageQueues::killTimersOf(HWND window) {
    std::lock_guard guard(lock_);
    for (auto& [owner, q] : queues_) std::erase_if(q.timers, [&](const Timer& t) { return t.window == window; });
}

bool MessageQueues::takeDueTimer(std::thread::id thread, const MessageFilter& filter, bool remove, uint32_t now,
                                 MSG& out) {
    std::lock_guard guard(lock_);
    ThreadQueue& q = queueOf(thread);
    Timer* earliest = nullptr;
    for (Timer& t : q.timers) {
        if (!reached(now, t.due) || !filter.accepts(t.window, WM_TIMER)) continue;
        // The signed difference orders times across the wrap: 0xFFFFFFF0 comes before 0x10, as the
        // difference is +0x20. On a tie the timer set first wins.
        if (!earliest || static_cast<int32_t>(t.due - earliest->due) < 0) earliest = &t;
    }
    if (!earliest) return false;
    out = MSG{};
    out.hwnd = earliest->window;
    out.message = WM_TIMER;
    out.wParam = earliest->id;
    out.lParam = reinterpret_cast<LPARAM>(earliest->proc);
    out.time = now;
    // The new period counts from now, not from the missed due time: a 100 ms timer due at 1000 but
    // taken at 1250 is next due at 1350, and the periods between yield no messages. A mere peek
    // leaves it due.
    if (remove) earliest->due = now + earliest->elapse;
    return true;
}

std::optional<uint32_t> MessageQueues::untilNextTimer(std::thread::id thread, uint32_t now) {
    std::lock_guard guard(lock_);
    std::optional<uint32_t> soonest;
    for (const Timer& t : queueOf(thread).timers) {
        // The due test comes first because the unsigned subtraction would turn an overdue timer
        // into a huge wait.
        uint32_t wait = reached(now, t.due) ? 0 : t.due - now;
        if (!soonest || wait < *soonest) soonest = wait;
    }
    return soonest;
}

UINT MessageQueues::status(std::thread::id thread, uint32_t now) {
    std::lock_guard guard(lock_);
    ThreadQueue& q = queueOf(thread);
    UINT kinds = q.quitPosted ? QS_POSTMESSAGE | QS_ALLPOSTMESSAGE : 0;
    for (const MSG& m : q.posted) kinds |= kindOfPosted(m.message);
    for (const Timer& t : q.timers)
        if (reached(now, t.due)) kinds |= QS_TIMER;
    return kinds;
}

bool MessageQueues::waitForPost(std::thread::id thread, std::chrono::milliseconds atMost) {
    std::unique_lock guard(lock_);
    // Compares counts rather than testing for an empty queue: messages the caller's filter
    // rejected may still lie there and would end every wait at once. Only posts made after this
    // reading count.
    const uint64_t seen = queueOf(thread).postCount;
    return posted_.wait_for(guard, atMost, [&] { return queueOf(thread).postCount != seen; });
}

MessageQueues& queues() { return machine().service<MessageQueues>(); }

}  // namespace platform::user

// One message queue per thread: posted messages, the quit flag and the
// thread's timers.
//
// Contract: any thread may post to any queue; only the owning thread takes
// messages from its own. Every member locks the queues itself and never
// calls out while holding its lock (no window procedure, no window table).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/machine.h"
#include "win/user.h"

namespace platform::user {

// What PeekMessageA's window and range arguments accept.
struct MessageFilter {
    bool anyWindow = true;           // null window argument
    bool threadOnly = false;         // (HWND)-1: messages posted with no window
    std::vector<HWND> windows;       // the window argument and its descendants
    UINT first = 0, last = 0;        // 0, 0: every message

    bool acceptsMessage(UINT message) const;
    bool accepts(HWND window, UINT message) const;
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    uint32_t due = 0;  // machine clock, milliseconds
};

class MessageQueues : public MachineService {
public:
    // Host events are pumped on the thread that created the program's first
    // window; until there is one, on the thread that first used the queues.
    MessageQueues() : firstUser_(std::this_thread::get_id()) {}
    bool pumpsHostEvents(std::thread::id thread) const;

    void post(std::thread::id thread, const MSG& message);
    void postQuit(std::thread::id thread, int exitCode);
    bool takePosted(std::thread::id thread, const MessageFilter& filter, bool remove, MSG& out);
    bool takeQuit(std::thread::id thread, const MessageFilter& filter, bool remove, int& exitCode);

    // Returns the timer's id (the platform's choice for a null window).
    UINT_PTR setTimer(std::thread::id thread, HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc, uint32_t now);
    bool killTimer(HWND window, UINT_PTR id);
    // The procedure of a live timer, so that only a timer's own WM_TIMER can
    // make DispatchMessageA call a procedure.
    TIMERPROC timerProc(HWND window, UINT_PTR id);
    void killTimersOf(HWND window);
    // The elapsed timer due longest ago becomes a WM_TIMER; taking it
    // restarts its period, so no timer is ever pending twice.
    bool takeDueTimer(std::thread::id thread, const MessageFilter& filter, bool remove, uint32_t now, MSG& out);
    // Milliseconds until the thread's next timer is due (0 if one is due).
    std::optional<uint32_t> untilNextTimer(std::thread::id thread, uint32_t now);

    // The QS_ bits of what the thread's queue holds: posted messages by
    // their kind (input, others and WM_QUIT as posted messages) and the
    // timers that are due. Paint and sent messages are the window table's.
    UINT status(std::thread::id thread, uint32_t now);

    // Blocks the owning thread until something is posted to it (true) or the
    // time has passed (false).
    bool waitForPost(std::thread::id thread, std::chrono::milliseconds atMost);

private:
    struct ThreadQueue {
        std::deque<MSG> posted;
        bool quitPosted = false;
        int quitCode = 0;
        std::vector<Timer> timers;
        uint64_t postCount = 0;
    };
    ThreadQueue& queueOf(std::thread::id thread);  // lock held

    std::thread::id firstUser_;
    std::mutex lock_;
    std::condition_variable posted_;
    std::map<std::thread::id, ThreadQueue> queues_;
    UINT_PTR nextThreadTimerId_ = 0x7FF0;
};

MessageQueues& queues();

}  // namespace platform::user

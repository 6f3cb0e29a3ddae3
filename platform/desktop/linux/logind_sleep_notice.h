// The system going to sleep, as the login manager announces it on the
// system bus (PrepareForSleep with true).
//
// Contract: main thread. poll() never blocks: it reads what the bus has
// delivered and answers true once per announcement. Without a system bus (or
// without D-Bus support in the build) it always answers false.
#pragma once

namespace platform::desktop {

class SleepNotice {
public:
    SleepNotice() = default;
    ~SleepNotice();
    SleepNotice(const SleepNotice&) = delete;
    SleepNotice& operator=(const SleepNotice&) = delete;

    bool poll();

private:
    bool connect();

    enum class State { NotTried, Listening, Unavailable };
    State state_ = State::NotTried;
    void* connection_ = nullptr;  // DBusConnection, kept out of this header
};

}  // namespace platform::desktop

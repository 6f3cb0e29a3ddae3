/*
 * Plays the part of an audio device on a thread of its own, at the pace of a clock. While open,
 * run compares the frames due by the clock with those played, pulls one period at a time from the
 * client and keeps the samples for heard. Losses and interruptions set beforehand are raised from
 * the same thread. lock_ guards the shared state but is not held during calls to the client. Each
 * successful open needs a close before the next, even after the device was lost.
 */
#include "sim/sim_audio.h"

#include <chrono>

namespace platform::sim {

namespace {
constexpr auto idleStep = std::chrono::microseconds(500);
}

SimAudio::~SimAudio() { close(); }

HostAudio::OpenResult SimAudio::open(int rate, int channels, Client* client) {
    std::unique_lock<std::mutex> guard(lock_);
    if (open_ || rate <= 0 || channels <= 0 || !client) return OpenResult::Refused;
    if (!present) return OpenResult::NoDevice;
    if (heldByAnother) return OpenResult::Busy;
    // Each failed attempt uses up one: after loseAt with 2, the next two opens that get this far
    // report NoDevice and the third goes on.
    if (failingReopens_ > 0) {
        --failingReopens_;
        return OpenResult::NoDevice;
    }
    if (firstRate_ == 0) {
        firstRate_ = rate;
        firstChannels_ = channels;
    } else if (refuseNewFormats && (rate != firstRate_ || channels != firstChannels_)) {
        return OpenResult::Refused;
    }
    open_ = true;
    gone_ = false;
    stopping_ = false;
    client_ = client;
    rate_ = rate;
    channels_ = channels;
    openedAt_ = clock_ ? clock_->milliseconds() : 0;
    playedSinceOpen_ = 0;
    guard.unlock();
    thread_ = std::thread([this] { run(); });
    return OpenResult::Opened;
}

// Must not be called from the client's notice or pull: those run on the thread that is joined
// here. The lock is released before the join, because run needs it to see stopping_.
void SimAudio::close() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!open_) return;
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> guard(lock_);
    open_ = false;
    client_ = nullptr;
}

void SimAudio::loseAt(uint64_t atFrame, int failingReopens) {
    std::lock_guard<std::mutex> guard(lock_);
    loseAt_ = atFrame;
    failingReopens_ = failingReopens;
}

void SimAudio::interruptAt(uint64_t atFrame) {
    std::lock_guard<std::mutex> guard(lock_);
    interruptAt_ = atFrame;
}

bool SimAudio::isOpen() const {
    std::lock_guard<std::mutex> guard(lock_);
    return open_ && !gone_;
}

int SimAudio::openRate() const {
    std::lock_guard<std::mutex> guard(lock_);
    return rate_;
}

int SimAudio::openChannels() const {
    std::lock_guard<std::mutex> guard(lock_);
    return channels_;
}

uint64_t SimAudio::framesPlayed() const {
    std::lock_guard<std::mutex> guard(lock_);
    return played_;
}

std::vector<int16_t> SimAudio::heard() const {
    std::lock_guard<std::mutex> guard(lock_);
    return heard_;
}

uint64_t SimAudio::framesDue() const {
    if (!clock_) return 0;
    // The cast takes the difference modulo 2^32, so a 32-bit millisecond count may wrap between
    // the two readings. At a rate of 44100, 250 ms make 11025 frames due.
    const uint64_t elapsed = static_cast<uint32_t>(clock_->milliseconds() - openedAt_);
    return elapsed * static_cast<uint64_t>(rate_) / 1000;
}

bool SimAudio::catchUp(uint32_t boundMs) const {
    std::unique_lock<std::mutex> guard(lock_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    // Waits while a whole period is still due: with a period of 100 and 1000 played, 1100 due
    // means waiting and 1099 means done. The deadline runs on real time, whatever clock_ does.
    while (open_ && !gone_ && playedSinceOpen_ + static_cast<uint64_t>(period) <= framesDue()) {
        if (changed_.wait_until(guard, deadline) == std::cv_status::timeout) return false;
    }
    return true;
}

void SimAudio::waitForProgram(Client* client) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience.load());
    // Once patience runs out the pull goes ahead regardless, so a slow program gets a gap instead
    // of stalling the device.
    while (client->framesReady() < period && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(idleStep);
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_) return;
    }
}

void SimAudio::run() {
    std::vector<int16_t> samples;
    for (;;) {
        Client* client = nullptr;
        bool lose = false, interrupt = false;
        {
            std::unique_lock<std::mutex> guard(lock_);
            if (stopping_) return;
            if (gone_ || playedSinceOpen_ + static_cast<uint64_t>(period) > framesDue()) {
                // Nothing here signals that the clock has advanced, so the wait is short and the
                // check is repeated. A notify from close ends it early.
                changed_.wait_for(guard, idleStep);
                continue;
            }
            client = client_;
            // Measured against the total over all opens and checked only between periods: with a
            // period of 100, a loss set at 250 comes once 300 frames are played and another period
            // is due. Resetting the mark to UINT64_MAX makes it happen once.
            lose = played_ >= loseAt_;
            interrupt = played_ >= interruptAt_;
            if (lose) {
                loseAt_ = UINT64_MAX;
                gone_ = true;
            }
            if (interrupt) interruptAt_ = UINT64_MAX;
        }
        // The notices come from this thread, as a real device's would.
        if (interrupt) client->notice(Notice::Interrupted);
        if (lose) {
            client->notice(Notice::Lost);
            changed_.notify_all();
            continue;
        }
        waitForProgram(client);
        // Starts as silence, so whatever the client leaves unwritten is heard as zeros.
        samples.assign(static_cast<size_t>(period) * channels_, 0);
        client->pull(samples.data(), period);
        {
            std::lock_guard<std::mutex> guard(lock_);
            heard_.insert(heard_.end(), samples.begin(), samples.end());
            played_ += static_cast<uint64_t>(period);
            playedSinceOpen_ += static_cast<uint64_t>(period);
        }
        // Comes after the samples are stored, so a catchUp woken by it finds them in heard_.
        changed_.notify_all();
    }
}

}  // namespace platform::sim

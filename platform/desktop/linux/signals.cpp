#include "desktop/linux/signals.h"

#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>

namespace platform::desktop {

namespace {
constexpr int endRequests[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

// A signal handler can reach nothing but process-wide state; sem_post is
// safe inside it.
std::atomic<bool> requested{false};
std::atomic<bool> everRequested{false};
std::atomic<int> requestedBy{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<const void*>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);
sem_t firstRequest;
std::atomic<const WakeEvent*> wakeOnRequest{nullptr};

// The child a request kills, in memory it shares with that child: the
// child writes its pid there as it starts, and sees a request that came
// before it could.
struct ForkedChild {
    std::atomic<pid_t> pid;
    std::atomic<bool> requested;
};
std::atomic<ForkedChild*> armedChild{nullptr};

void noteRequest(int signal) {
    requestedBy.store(signal);
    everRequested.store(true);
    if (!requested.exchange(true)) sem_post(&firstRequest);
    if (const WakeEvent* wake = wakeOnRequest.load()) wake->ring();
    if (ForkedChild* child = armedChild.load()) {
        child->requested.store(true);
        if (const pid_t pid = child->pid.load(); pid > 0) kill(pid, SIGKILL);
    }
}

// In a child forked while armed; only async-signal-safe calls.
void recordForkedChild() {
    ForkedChild* child = armedChild.load();
    if (!child) return;
    armedChild.store(nullptr);  // the child's own forks are its own
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int signal : endRequests) sigaction(signal, &fallback, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    child->pid.store(getpid());
    if (child->requested.load()) kill(getpid(), SIGKILL);  // as the request would have
}

// Made once and kept: a signal handler may still read it as it is disarmed.
ForkedChild* sharedChildRecord() {
    static ForkedChild* record = [] {
        void* page = mmap(nullptr, sizeof(ForkedChild), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return static_cast<ForkedChild*>(nullptr);
        pthread_atfork(nullptr, nullptr, &recordForkedChild);
        return new (page) ForkedChild{};
    }();
    return record;
}

void install(int signal, void (*handler)(int), std::vector<std::pair<int, struct sigaction>>& previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction old {};
    sigaction(signal, &action, &old);
    previous.emplace_back(signal, old);
}
}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> lastResort, const WakeEvent* wake)
    : lastResort_(std::move(lastResort)) {
    requested.store(false);
    everRequested.store(false);
    requestedBy.store(0);
    wakeOnRequest.store(wake);
    sem_init(&firstRequest, 0, 0);
    // The thread exists before any handler can post to it.
    watcher_ = std::thread([this] { watch(); });
    for (int signal : endRequests) install(signal, noteRequest, previous_);
    install(SIGPIPE, SIG_IGN, previous_);
}

TerminationSignals::~TerminationSignals() {
    // The program has ended by now: a request still arriving (the rest of
    // a burst) must not kill the process on its way out.
    for (const auto& [signal, old] : previous_) {
        struct sigaction after = old;
        if (after.sa_handler == SIG_DFL && signal != SIGPIPE) after.sa_handler = SIG_IGN;
        sigaction(signal, &after, nullptr);
    }
    wakeOnRequest.store(nullptr);
    stopWatch();
    sem_destroy(&firstRequest);
}

void TerminationSignals::stopWatch() {
    if (!watcher_.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    stopped_.notify_all();
    sem_post(&firstRequest);
    watcher_.join();
}

void TerminationSignals::watch() {
    while (sem_wait(&firstRequest) != 0 && errno == EINTR) {
    }
    std::unique_lock<std::mutex> guard(lock_);
    if (stopped_.wait_for(guard, windUpBound, [this] { return stopping_; })) return;
    std::fprintf(stderr, "mireval: the wind-up did not end within %lld s of the request to end; ending now\n",
                 static_cast<long long>(windUpBound.count()));
    if (lastResort_) lastResort_();
    _exit(1);
}

void TerminationSignals::boundWindUp() { sem_post(&firstRequest); }

bool TerminationSignals::pending() const { return requested.load(); }

// Later signals are noted again; the wind-up bound runs from the first.
void TerminationSignals::clear() {
    requested.store(false);
    requestedBy.store(0);
}

int pendingEndRequest() { return requested.load() ? requestedBy.load() : 0; }

bool endRequested() { return everRequested.load(); }

ForksEndWithRequest::ForksEndWithRequest() {
    ForkedChild* child = sharedChildRecord();
    if (!child) return;
    child->pid.store(0);
    child->requested.store(false);
    armedChild.store(child);
    // A request from here on reaches the record; one before it, this.
    if (everRequested.load()) child->requested.store(true);
}

ForksEndWithRequest::~ForksEndWithRequest() {
    armedChild.store(nullptr);
    if (ForkedChild* child = sharedChildRecord()) child->pid.store(0);
}

}  // namespace platform::desktop

#include "core/machine.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
std::atomic<Machine*> current{nullptr};
}

Machine::Machine(Host host) : host_(host) {}

Machine::~Machine() {
    // Later services may hold on to earlier ones (a window on its queue, a
    // surface on its display), so they go first.
    while (!order_.empty()) order_.pop_back();
    services_.clear();
}

Machine& machine() {
    Machine* m = current.load();
    if (!m) {
        std::fprintf(stderr, "platform: a platform call was made with no machine installed\n");
        std::abort();
    }
    return *m;
}

bool hasMachine() { return current.load() != nullptr; }

void setCurrentMachine(Machine* m) { current.store(m); }

}  // namespace platform

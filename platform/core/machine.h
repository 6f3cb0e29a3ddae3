// The Machine: the computer the saver runs on.
//
// It holds one state object per platform service (registry, drive C:, system
// parameters, kernel objects, windows and queues, display, codecs, installed
// DirectX, clock, ...), and the Host that connects those services to the real
// world (the desktop host) or to a test script (the sim host).
//
// Contracts:
// - Exactly one Machine is current per process while the saver runs; the
//   platform's entry point (or a test fixture) creates it, installs it with
//   setCurrentMachine() and destroys it after WinMain returns.
// - Each service keeps its state in a class derived from MachineService and
//   reaches it with machine().service<T>(). The object is created on first use
//   with its default configuration; a host's set-up (or a test) configures it
//   before the saver starts. Services are destroyed in reverse order of their
//   creation, when the Machine is destroyed.
// - service<T>() is safe to call from any thread; the returned object guards
//   its own mutable state where more than one thread can touch it.
#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/host.h"

namespace platform {

class MachineService {
public:
    virtual ~MachineService() = default;
};

class Machine {
public:
    explicit Machine(Host host);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The services of the host this machine runs on.
    Host& host() { return host_; }

    template <class T>
    T& service() {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        auto found = services_.find(std::type_index(typeid(T)));
        if (found != services_.end()) return static_cast<T&>(*found->second);
        auto created = std::make_unique<T>();
        T& ref = *created;
        services_.emplace(std::type_index(typeid(T)), created.get());
        order_.push_back(std::move(created));
        return ref;
    }

private:
    Host host_;
    std::recursive_mutex lock_;
    std::unordered_map<std::type_index, MachineService*> services_;
    std::vector<std::unique_ptr<MachineService>> order_;
};

// The process's current machine. Calling a platform function with no machine
// installed is a programming error and aborts with a message.
Machine& machine();
bool hasMachine();
void setCurrentMachine(Machine* m);

}  // namespace platform

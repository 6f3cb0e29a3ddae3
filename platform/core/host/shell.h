// Host shell: handing addresses and programs to the system.
//
// Contract: called on the main thread. openAddress() receives only addresses
// the platform has already checked (http, https or mailto); the host passes
// it on as one argument, never through a command interpreter.
#pragma once

#include <string>

namespace platform {

class HostShell {
public:
    virtual ~HostShell() = default;
    virtual bool openAddress(const std::string& address) = 0;
    // A Windows command line such as "control.exe desk.cpl,,1". Returns
    // whether a process was started.
    virtual bool startProcess(const std::string& commandLine) = 0;
};

}  // namespace platform

// Host shell: handing addresses and programs to the system.
//
// Contract: called on the main thread. openAddress() receives only addresses
// the platform has already checked (http://, https:// or mailto:, one line
// of printable text); the host passes it on as one argument, never through a
// command interpreter, and does not wait for the handler to finish. It
// answers whether the handler could be started.
#pragma once

#include <string>

namespace platform {

class HostShell {
public:
    virtual ~HostShell() = default;
    virtual bool openAddress(const std::string& address) = 0;
    // A Windows command line such as "control.exe desk.cpl,,1" (from
    // CreateProcessA). Returns whether a process was started; a host that
    // starts one may open its windows (see platform/user/machine_windows.h).
    virtual bool startProcess(const std::string& commandLine) = 0;
};

}  // namespace platform

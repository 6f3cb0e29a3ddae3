// Desktop shell: addresses go to xdg-open; no Windows programs can start.
//
// openAddress() runs "xdg-open ADDRESS" found on $PATH, with the address as
// one argument and no command interpreter, detached (a child that starts it
// and exits at once), so the caller never waits for the handler. It answers
// false when xdg-open cannot be found or started.
#pragma once

#include "core/host/shell.h"

namespace platform::desktop {

class DesktopShell : public HostShell {
public:
    bool openAddress(const std::string& address) override;
    bool startProcess(const std::string& commandLine) override { return false; }
};

}  // namespace platform::desktop

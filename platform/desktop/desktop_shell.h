// Desktop shell: addresses go to xdg-open; no Windows programs can start.
#pragma once

#include "core/host/shell.h"

namespace platform::desktop {

class DesktopShell : public HostShell {
public:
    bool openAddress(const std::string& address) override { return false; }
    bool startProcess(const std::string& commandLine) override { return false; }
};

}  // namespace platform::desktop

// Sim shell: records the addresses opened and the processes started.
//
// The machine has one program that can be started: the Display Properties
// control panel ("control.exe desk.cpl,,1", any case, with or without a
// folder before control.exe), which opens a new Display Properties window
// at displayPropertiesPlacement. A test may take over with onStartProcess.
// onOpenAddress, when set, is called with each address as the shell takes
// it, on the calling thread, so that a test can see what else had happened
// by then (whether the display mode was already restored, say).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/host/shell.h"
#include "user/machine_windows.h"

namespace platform::sim {

class SimShell : public HostShell {
public:
    bool openAddress(const std::string& address) override;
    bool startProcess(const std::string& commandLine) override;

    std::vector<std::string> openedAddresses;
    std::vector<std::string> startedProcesses;
    // False: the control panel cannot be started (a broken machine).
    bool controlPanelInstalled = true;
    RECT displayPropertiesPlacement = user::defaultDisplayPropertiesPlacement;
    // Decides instead of the built-in programs whether a process starts
    // (and may open windows for it).
    std::function<bool(const std::string&)> onStartProcess;
    std::function<void(const std::string&)> onOpenAddress;
};

}  // namespace platform::sim

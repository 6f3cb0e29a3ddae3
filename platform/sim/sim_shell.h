// Sim shell: records the addresses opened and the processes started.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/host/shell.h"

namespace platform::sim {

class SimShell : public HostShell {
public:
    bool openAddress(const std::string& address) override {
        openedAddresses.push_back(address);
        return true;
    }
    bool startProcess(const std::string& commandLine) override {
        startedProcesses.push_back(commandLine);
        return onStartProcess ? onStartProcess(commandLine) : false;
    }

    std::vector<std::string> openedAddresses;
    std::vector<std::string> startedProcesses;
    // Decides whether a process starts (and may open windows for it).
    std::function<bool(const std::string&)> onStartProcess;
};

}  // namespace platform::sim

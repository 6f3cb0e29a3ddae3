/*
 * Records each address and command line before deciding its outcome, so refused processes are
 * listed too. Opening an address succeeds, while a process starts by the test's callback or as the
 * built-in control panel.
 */
#include "sim/sim_shell.h"

#include <algorithm>
#include <cctype>

namespace platform::sim {

namespace {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isDisplayPropertiesCommand(const std::string& commandLine) {
    const std::string line = lowered(commandLine);
    const std::string command = "control.exe desk.cpl,,1";
    // The size test comes first because the unsigned subtraction would wrap for a shorter line.
    if (line.size() < command.size() || line.compare(line.size() - command.size(), command.size(), command) != 0)
        return false;
    const size_t start = line.size() - command.size();
    // Accepts "C:\WINDOWS\control.exe desk.cpl,,1" but not "mycontrol.exe desk.cpl,,1".
    return start == 0 || line[start - 1] == '\\';
}

}  // namespace

bool SimShell::openAddress(const std::string& address) {
    openedAddresses.push_back(address);
    if (onOpenAddress) onOpenAddress(address);
    return true;
}

bool SimShell::startProcess(const std::string& commandLine) {
    startedProcesses.push_back(commandLine);
    if (onStartProcess) return onStartProcess(commandLine);
    if (!controlPanelInstalled || !isDisplayPropertiesCommand(commandLine)) return false;
    user::openDisplayPropertiesWindow(displayPropertiesPlacement);
    return true;
}

}  // namespace platform::sim

// The idle starter registered to run at every desktop login: a copy of the
// starter in the machine folder, and an XDG autostart entry that runs it for
// this machine ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart).
#pragma once

#include <string>
#include <vector>

namespace setup {

// On success, entryPath is the autostart entry written; a repeat refreshes
// both. On failure, error says what went wrong.
bool installStarter(const std::string& starterHostPath, const std::string& machineFolder, std::string& entryPath,
                    std::string& error);

// Takes back what installStarter left for this machine: the autostart
// entry (only when it runs this machine's starter) and the starter copy.
// The starter does this at a logon that finds the product uninstalled.
// Returns the paths removed.
std::vector<std::string> removeStarter(const std::string& machineFolder);

// The starter beside the running setup program.
std::string starterBesideSetup();

}  // namespace setup

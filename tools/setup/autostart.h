// The idle starter registered to run at every desktop login: a copy of the
// starter in the machine folder, and an XDG autostart entry that runs it for
// this machine ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart).
#pragma once

#include <string>

namespace setup {

// On success, entryPath is the autostart entry written; a repeat refreshes
// both. On failure, error says what went wrong.
bool installStarter(const std::string& starterHostPath, const std::string& machineFolder, std::string& entryPath,
                    std::string& error);

// The starter beside the running setup program.
std::string starterBesideSetup();

}  // namespace setup

// Which monitors show the picture: `all` (the default) or `primary` (the
// others black). The machine keeps the choice in monitors.txt in its folder,
// one word a line, a file of its own so that the system settings' reader,
// which takes a key it does not know for damage, never sees it;
// `mireval-setup --monitors` writes it. MIREVAL_MONITORS overrides it for
// one run.
//
// A word that is neither is reported on standard error, with where it came
// from (a long one cut to its start), and the next source is asked (the file
// after the variable, then the default); the file is left as it is.
//
// Contract: any thread; the file is read on every call, only as far as its
// first line can reach (its first few hundred bytes), whatever its size.
#pragma once

#include <optional>
#include <string>

#include "desktop/server/monitor_layout.h"

namespace platform::desktop {

std::optional<MonitorChoice> parseMonitorChoice(const std::string& word);
const char* monitorChoiceName(MonitorChoice choice);

std::string monitorChoiceFile(const std::string& machineFolder);

// MIREVAL_MONITORS, else the machine's file (none for an empty folder),
// else all.
MonitorChoice monitorChoice(const std::string& machineFolder);

// Writes the machine's file (atomically, through monitors.txt.new, which
// is never a link followed); false with why.
bool storeMonitorChoice(const std::string& machineFolder, MonitorChoice choice, std::string& why);

}  // namespace platform::desktop

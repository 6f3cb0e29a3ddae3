// Drive C: of the machine, mapped to a host folder.
//
// Windows paths ("C:\WINDOWS\x.scr", "c:/windows/X.SCR", relative paths
// against the current directory) resolve to host paths inside the folder, with
// each component matched regardless of case as Windows does, and 8.3 aliases
// handed out by GetShortPathNameA resolved back.
#pragma once

#include <string>

#include "core/machine.h"

namespace platform {

class Drive : public MachineService {
public:
    // Makes hostFolder drive C:'s root; creates it if missing.
    void mount(const std::string& hostFolder);
    const std::string& hostRoot() const { return root_; }

private:
    std::string root_;
};

}  // namespace platform

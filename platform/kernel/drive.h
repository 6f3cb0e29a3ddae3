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

    // The host path for a Windows path: the existing file or folder it names,
    // or, when only its last component is missing, where that would be
    // created. False for paths outside drive C: or through missing folders.
    // Relative paths resolve against the current directory.
    bool toHostPath(const std::string& windowsPath, std::string& hostPath);

private:
    std::string root_;
};

}  // namespace platform

// The logon: what the machine does when its user logs on. It runs each value
// of HKEY_CURRENT_USER SOFTWARE\Microsoft\Windows\CurrentVersion\RunOnce once
// and removes it.
//
// Only one form of command is ever run: "command /c del PATH", with PATH a
// full path on drive C: without blanks, quotes or wildcards (as 8.3 short
// paths are). It deletes that one file through DeleteFileA, so it stays
// inside the machine's drive and leaves a read-only file or a folder alone;
// its value goes whether or not the file was there. Any other command is left
// in the key, is not run and gets one debug line: a registry value never
// becomes a command of the host.
//
// Contract: called on one thread with the machine installed, before the
// user's programs run (the sim host's logon(), the desktop host's idle
// starter when it starts, mireval-setup --logon).
#pragma once

#include <string>
#include <vector>

namespace platform {

struct LogonReport {
    std::vector<std::string> ran;         // names of the values run and removed
    std::vector<std::string> leftAlone;   // names of the values neither run nor removed
};

LogonReport runLogon();

}  // namespace platform

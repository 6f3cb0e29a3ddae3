// The screen saver as the idle starter starts it: the program that
// "system.ini" names in [boot] SCRNSAVE.EXE, with "/s", when the machine's
// screen saving is switched on; one instance at a time.
#pragma once

#include <sys/types.h>

#include <string>

namespace starter {

class SaverLaunch {
public:
    explicit SaverLaunch(std::string machineFolder) : machineFolder_(std::move(machineFolder)) {}
    ~SaverLaunch();
    SaverLaunch(const SaverLaunch&) = delete;
    SaverLaunch& operator=(const SaverLaunch&) = delete;

    // Starts the saver unless one runs, screen saving is off, or the entry
    // is missing or names no file. Says on standard error what it did.
    void startIfDue();
    // Whether system.ini names a screen saver file that is there; after the
    // logon that finishes an uninstall, it is not.
    bool saverInstalled() const {
        std::string entry, hostPath;
        return namedProgram(entry, hostPath);
    }
    // Collects a saver that has ended.
    void reap();
    // Ends a running saver (SIGTERM, which ends it as a key would), waiting
    // a few seconds before it is killed.
    void end();

private:
    bool screenSavingOn() const;
    // The host path of the program named in system.ini; false when the
    // entry is missing or names no file.
    bool namedProgram(std::string& entry, std::string& hostPath) const;

    std::string machineFolder_;
    pid_t running_ = -1;
};

}  // namespace starter

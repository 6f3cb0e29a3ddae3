// The desktop host: a Machine connected to the real display, input, audio and
// system of this computer.
//
// The machine folder (drive C: in drive_c/, the registry in registry.txt, the
// system settings that no display server holds) is $MIREVAL_MACHINE; else the machine
// whose Windows folder holds the running program (an installed program
// started by its path finds its own machine); else
// $XDG_DATA_HOME/mireval2/machine (~/.local/share/mireval2/machine).
//
// Given a window of another program to draw into (launch/given_window.h),
// the machine's display draws into it, its events hear nothing of the user
// (sdl_events.h), its dialogs and messages go to standard error (sdl_dialogs.h),
// and its system settings stay in the machine's file, never the X server's
// (that program owns the server's screen-saver settings).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/machine.h"

namespace platform::desktop {

std::string defaultMachineFolder();

// The machine whose drive's Windows folder holds the program file at
// programPath: MACHINE for MACHINE/drive_c/WINDOWS/NAME (WINDOWS in any
// case, as the drive matches names), when MACHINE also holds its registry
// file. Empty for any other path. The path is taken as it is, links
// resolved by the caller: the running program's own is /proc/self/exe's,
// where the kernel has followed them, so a link to the program elsewhere
// still finds the machine, and a program file that is itself a link into
// some other folder does not make that folder a machine.
std::string machineHoldingProgram(const std::string& programPath);

// Makes the machine folder and its drive C: when missing. False with why
// (which folder, and the system's reason) when that cannot be done; a
// program then reports it and ends before it builds the machine.
bool prepareMachineFolder(const std::string& machineFolder, std::string& why);

class DesktopMachine {
public:
    explicit DesktopMachine(const std::string& machineFolder = defaultMachineFolder(),
                            std::optional<uint32_t> givenWindow = {});
    ~DesktopMachine();
    DesktopMachine(const DesktopMachine&) = delete;
    DesktopMachine& operator=(const DesktopMachine&) = delete;

    Machine& machine() { return *machine_; }
    const std::string& folder() const { return folder_; }

    // The process's end while a thread the program created still runs (see
    // kernel/process.h): standard output and error are flushed and the process
    // exits with exitCode at once, leaving the machine in place under that
    // thread. Everything the machine keeps on disk was written as it
    // changed, and startProgram has put the moved files back.
    [[noreturn]] void endUnderRunningThreads(int exitCode);

private:
    struct Parts;
    std::string folder_;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<Machine> machine_;
};

}  // namespace platform::desktop

// A sim machine for tests: a Machine on the sim host, installed as the
// process's current machine for the object's lifetime.
//
// Typical use:
//   platform::sim::SimMachine sim(program);  // fresh machine, empty drive in a temp folder
//   sim.dialogs.answers.push_back(1000);     // script the host
//   int code = sim.run("\"C:\\WINDOWS\\Mireval 2.scr\" /s");
//   EXPECT_EQ(sim.display.frames.size(), ...);
#pragma once

#include <memory>
#include <string>

#include "core/machine.h"
#include "kernel/process.h"
#include "logon/logon.h"
#include "sim/sim_audio.h"
#include "sim/sim_clock.h"
#include "sim/sim_dialogs.h"
#include "sim/sim_display.h"
#include "sim/sim_events.h"
#include "sim/sim_progman.h"
#include "sim/sim_shell.h"
#include "sim/sim_store.h"
#include "sim/sim_system_settings.h"

namespace platform::sim {

class SimMachine {
public:
    // The program is what run() starts and whose resources the dialog and
    // image loaders find; a machine for platform-only tests needs none.
    explicit SimMachine(Program program = {});
    ~SimMachine();
    SimMachine(const SimMachine&) = delete;
    SimMachine& operator=(const SimMachine&) = delete;

    Machine& machine() { return *machine_; }
    // Host folder that holds drive C: (removed with the machine).
    const std::string& driveFolder() const { return driveFolder_; }

    // Runs the program's WinMain with this command line and returns the exit
    // code a process would show (0..255).
    int run(const std::string& commandLine,
            const std::string& modulePath = "C:\\WINDOWS\\Mireval 2.scr");
    // The user logs on again: the machine runs its RunOnce commands (see
    // logon/logon.h).
    LogonReport logon();

    SimClock clock;
    SimEvents events;
    SimDisplay display;
    SimDialogs dialogs;
    SimShell shell;
    SimStore store;
    SimSystemSettings systemSettings;
    SimAudio audio;
    SimProgman progman;

private:
    Program program_;
    std::string driveFolder_;
    std::unique_ptr<Machine> machine_;
};

}  // namespace platform::sim

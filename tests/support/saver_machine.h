// A sim machine whose program is the saver: run() starts the real WinMain and
// the dialog and image loaders find the saver's resources.
#pragma once

#include <optional>

#include "kernel/process.h"
#include "sim/sim_machine.h"
#include "win/types.h"

// The saver as a process image.
platform::Program saverProgram();

class SaverMachine : public platform::sim::SimMachine {
public:
    SaverMachine() : SimMachine(saverProgram()) {}

    // A number the saver keeps under its settings key ("Sound volume",
    // "Wait time"); none when absent or not a DWORD.
    std::optional<DWORD> storedNumber(const char* name);
};

// A sim machine whose program is the saver: run() starts the real WinMain and
// the dialog and image loaders find the saver's resources.
#pragma once

#include "core/process.h"
#include "sim/sim_machine.h"

// The saver as a process image.
platform::Program saverProgram();

class SaverMachine : public platform::sim::SimMachine {
public:
    SaverMachine() : SimMachine(saverProgram()) {}
};

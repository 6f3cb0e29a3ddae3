#include "support/saver_machine.h"

#include "win/entry.h"

platform::Program saverProgram() { return {&WinMain, &programResources()}; }

// The program's entry point, defined by the saver and called by the
// platform's own main once the machine is set up.
#pragma once

#include "win/types.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

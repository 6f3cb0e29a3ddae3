// Where the installer puts the program: the Windows folder, the product name
// and ".scr", wherever the running file itself lies.
#pragma once

#include <windows.h>

constexpr int windowsFolderSize = MAX_PATH;
constexpr int programPathSize = MAX_PATH + 1;

// "%s\%s.scr" of the Windows folder and the product name.
void formInstalledProgramPath(const char* windowsFolder, char* path, int size);

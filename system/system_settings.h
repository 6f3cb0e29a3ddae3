// The system's desktop and screen-saver settings that a session reads and
// writes.
#pragma once

#include <windows.h>

// Reads the desktop wallpaper into a buffer of 261 bytes; true when read. The
// desktop settings join here later; until then nothing is read.
bool readWallpaper(char* wallpaper, int size);
// The desktop's background colour. The desktop settings join here later.
COLORREF readDesktopColor();
// Makes the installed program the system's screen saver, switched on, with
// the wait time (minutes) as the system timeout. The screen-saver system
// settings join here later.
void registerAsSystemSaver(DWORD waitTime);
// Gives the desktop's icon view the desktop colour as background. The
// desktop settings join here later.
void repaintDesktopIcons(COLORREF desktopColor);

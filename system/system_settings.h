// The system's desktop and screen-saver settings that a session reads and
// writes: "system.ini" names the screen-saver program, two system parameters
// switch screen saving on and set its idle time, and the desktop's icon view
// gets the desktop colour at the end of a session without wallpaper. No
// operation reports a failure or shows anything: a failed step is skipped.
#pragma once

#include <windows.h>

// Reads the desktop wallpaper into a buffer of 261 bytes; true when read. A
// failure leaves the buffer empty: no wallpaper.
bool readWallpaper(char* wallpaper, int size);
// The desktop's "Background" colour; "0 128 128" when it cannot be read. The
// ".Default" user's colour counts only when the current user's colour key
// does not open. Missing parts of a short text count as 0.
COLORREF readDesktopColor();
// Makes the installed program the system's screen saver (only when its file
// is in the Windows folder), switched on, with the wait time (minutes) as the
// system timeout. The flag and the timeout are always written.
void registerAsSystemSaver(DWORD waitTime);
// Takes the program out of "system.ini" again.
void clearSystemSaverEntry();
// The desktop's icon view: the last "SysListView32" below the "Progman"
// window; null when there is no such shell.
HWND findDesktopListView();
// Gives the desktop's icon view the desktop colour as background and text
// background and repaints it.
void repaintDesktopIcons(COLORREF desktopColor);

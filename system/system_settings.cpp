// Answers as a system with no wallpaper, colour or icon view, whose saver settings stay as they are.
#include "system/system_settings.h"

bool readWallpaper(char*, int) { return false; }

COLORREF readDesktopColor() { return 0; }

void registerAsSystemSaver(DWORD) {}

void repaintDesktopIcons(COLORREF) {}

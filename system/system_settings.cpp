#include "system/system_settings.h"

bool readWallpaper(char*, int) { return false; }

COLORREF readDesktopColor() { return 0; }

void registerAsSystemSaver(DWORD) {}

void repaintDesktopIcons(COLORREF) {}

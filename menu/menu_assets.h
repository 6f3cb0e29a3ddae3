// The menu's pictures, loaded from the media folder.
#pragma once

#include <windows.h>

// Loads every picture of the layout table; 0, or negative at the first
// failure. The menu layout and assets join here later; until then there is
// nothing to load.
HRESULT loadMenuAssets(const char* mediaPath);
// Releases the loaded pictures. The menu layout and assets join here later.
void releaseMenuAssets();

#include "menu/menu_assets.h"

HRESULT loadMenuAssets(const char*) { return S_OK; }

void releaseMenuAssets() {}

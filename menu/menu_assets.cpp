// Answers as a menu whose pictures all load and hold nothing. The layout table and pictures join here.
#include "menu/menu_assets.h"

HRESULT loadMenuAssets(const char*) { return S_OK; }

void releaseMenuAssets() {}

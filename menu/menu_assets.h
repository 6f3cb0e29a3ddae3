// The menu's pictures, loaded from the media folder once per session and
// read-only while the frame loop runs.
#pragma once

#include <windows.h>

#include "graphics/sprite.h"
#include "menu/menu_layout.h"

struct MenuAssets {
    Sprite* mainMenu[mainMenuRows];
    Sprite* helpPanel[helpPanelRows];
    Sprite* aboutPanel[aboutPanelRows];
    Sprite* authorsPanel;
    Sprite* volumeSlider;
    Sprite* waitSlider;
    SequenceSprite* logo;
};

// Zeroed at process start; filled by loadMenuAssets.
extern MenuAssets menuAssets;

// Loads every picture of the layout table in table order; 0, or the first
// negative result, at which the loading stops (the rows after it are not
// loaded). What was made is released by releaseMenuAssets either way.
HRESULT loadMenuAssets(const char* mediaPath);
// Releases every sprite with its pictures; sprites never made are skipped.
void releaseMenuAssets();

/*
 * Fills and empties the one global set of menu sprites, group by group through the layout table.
 * Each load step runs only while the result so far is a success, so the caller gets the first
 * failure. Sprites made before it stay in the set until releaseMenuAssets, which goes through the
 * same fields.
 */
#include "menu/menu_assets.h"

MenuAssets menuAssets;

namespace {

// Sprite i comes from row i, so a highlight number picks the matching picture; both arrays need at
// least count entries.
HRESULT loadGroup(Sprite** sprites, const MenuItemLayout* rows, int count, const char* mediaPath) {
    for (int row = 0; row < count; ++row) {
        HRESULT result = loadSprite(&sprites[row], mediaPath, &rows[row]);
        if (FAILED(result)) return result;
    }
    return S_OK;
}

}  // namespace

HRESULT loadMenuAssets(const char* mediaPath) {
    MenuAssets& assets = menuAssets;
    HRESULT result = loadGroup(assets.mainMenu, mainMenuLayout, mainMenuRows, mediaPath);
    if (SUCCEEDED(result)) result = loadGroup(assets.helpPanel, helpPanelLayout, helpPanelRows, mediaPath);
    if (SUCCEEDED(result)) result = loadGroup(assets.aboutPanel, aboutPanelLayout, aboutPanelRows, mediaPath);
    if (SUCCEEDED(result)) result = loadSprite(&assets.authorsPanel, mediaPath, &authorsPanelLayout);
    if (SUCCEEDED(result)) result = loadSprite(&assets.volumeSlider, mediaPath, &volumeSliderLayout);
    if (SUCCEEDED(result)) result = loadSprite(&assets.waitSlider, mediaPath, &waitSliderLayout);
    if (SUCCEEDED(result)) result = loadSpriteSequence(&assets.logo, mediaPath, logoFramePrefix, &logoLayout);
    return result;
}

void releaseMenuAssets() {
    MenuAssets& assets = menuAssets;
    // Taken by reference, so that releaseSprite gets the address of the array's own slot, not of a
    // copy.
    for (Sprite*& sprite : assets.mainMenu) releaseSprite(&sprite);
    for (Sprite*& sprite : assets.helpPanel) releaseSprite(&sprite);
    for (Sprite*& sprite : assets.aboutPanel) releaseSprite(&sprite);
    releaseSprite(&assets.authorsPanel);
    releaseSprite(&assets.volumeSlider);
    releaseSprite(&assets.waitSlider);
    releaseSpriteSequence(&assets.logo);
}

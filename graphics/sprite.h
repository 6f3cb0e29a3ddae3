// Sprites: a menu picture with its hot rectangle and design origin, loaded
// from the media folder. A sequence sprite holds a fixed number of frames.
#pragma once

#include <windows.h>

#include "graphics/tga_loader.h"

#include <cstdint>

// One row of the menu's layout table as the loaders read it: the picture's
// file name in the media folder, the hot rectangle and the origin, all in
// design units. All fields are 32-bit apart from the name.
struct SpriteLayout {
    const char* fileName;
    int32_t hotLeft, hotTop, hotRight, hotBottom;
    int32_t originX, originY;
};

struct Sprite {
    RECT hotRect;   // for PtInRect: left and top inclusive, right and bottom exclusive
    POINT origin;   // design position of the picture's top-left corner
    Image* image;   // owned
};

// Frames of a sequence sprite, fixed when the program is built.
constexpr int spriteSequenceFrames = 1;

struct SequenceSprite {
    RECT hotRect;
    POINT origin;
    Image* frames[spriteSequenceFrames];  // owned
};

// Creates the sprite with an empty picture, stores it in *sprite at once (the
// caller releases it whatever the outcome), and loads "<mediaPath>\<file name>".
// Returns the picture's load result; E_FAIL when the sprite cannot be
// allocated (*sprite null) or the path does not fit 260 characters.
HRESULT loadSprite(Sprite** sprite, const char* mediaPath, const SpriteLayout* row);

// As loadSprite, with frame i read from "<mediaPath>\<prefix><i>.dat"; the
// row's file name is not used. E_FAIL at the first frame that fails.
HRESULT loadSpriteSequence(SequenceSprite** sprite, const char* mediaPath, const char* framePrefix,
                           const SpriteLayout* row);

// Destroy the sprite's pictures, then the sprite, and clear *sprite. Null is ignored.
void releaseSprite(Sprite** sprite);
void releaseSpriteSequence(SequenceSprite** sprite);

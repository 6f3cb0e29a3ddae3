#include "graphics/sprite.h"

#include <cstdio>
#include <new>

namespace {

// A sprite and its pictures come in one allocation, so that no sprite exists
// without its (zeroed) Image records. The sprite is the first member: the
// block is found again from the sprite's address when it is released.
struct SpriteBlock {
    Sprite sprite;
    Image image;
};

struct SequenceSpriteBlock {
    SequenceSprite sprite;
    Image frames[spriteSequenceFrames];
};

void placeSprite(RECT& hotRect, POINT& origin, const SpriteLayout* row) {
    hotRect = {row->hotLeft, row->hotTop, row->hotRight, row->hotBottom};
    origin = {row->originX, row->originY};
}

// A path that does not fit the 260-character buffer is not tried: its cut
// form would name some other file.
bool formatPath(char (&path)[MAX_PATH], const char* format, const char* mediaPath, const char* name, int index) {
    int length = std::snprintf(path, sizeof path, format, mediaPath, name, index);
    return length >= 0 && length < int(sizeof path);
}

}  // namespace

HRESULT loadSprite(Sprite** sprite, const char* mediaPath, const SpriteLayout* row) {
    SpriteBlock* block = new (std::nothrow) SpriteBlock{};
    if (!block) {
        *sprite = nullptr;
        return E_FAIL;
    }
    block->sprite.image = &block->image;
    *sprite = &block->sprite;

    char path[MAX_PATH];
    if (!formatPath(path, "%s\\%s", mediaPath, row->fileName, 0)) return E_FAIL;
    placeSprite(block->sprite.hotRect, block->sprite.origin, row);
    return loadTga(block->sprite.image, path);
}

HRESULT loadSpriteSequence(SequenceSprite** sprite, const char* mediaPath, const char* framePrefix,
                           const SpriteLayout* row) {
    SequenceSpriteBlock* block = new (std::nothrow) SequenceSpriteBlock{};
    if (!block) {
        *sprite = nullptr;
        return E_FAIL;
    }
    for (int i = 0; i < spriteSequenceFrames; ++i) block->sprite.frames[i] = &block->frames[i];
    *sprite = &block->sprite;

    placeSprite(block->sprite.hotRect, block->sprite.origin, row);
    for (int i = 0; i < spriteSequenceFrames; ++i) {
        char path[MAX_PATH];
        if (!formatPath(path, "%s\\%s%i.dat", mediaPath, framePrefix, i)) return E_FAIL;
        if (FAILED(loadTga(block->sprite.frames[i], path))) return E_FAIL;
    }
    return S_OK;
}

void releaseSprite(Sprite** sprite) {
    if (!*sprite) return;
    delete reinterpret_cast<SpriteBlock*>(*sprite);
    *sprite = nullptr;
}

void releaseSpriteSequence(SequenceSprite** sprite) {
    if (!*sprite) return;
    delete reinterpret_cast<SequenceSpriteBlock*>(*sprite);
    *sprite = nullptr;
}

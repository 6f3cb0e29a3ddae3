#include "resources/cursor_bitmap.h"

#include <array>

#include "resources/resource_ids.h"

namespace {

constexpr int side = 16;

// The picture as it looks, top row first: '.' black, 'o' the grey outline,
// 'w' white, 'y' the yellowish grey of the shaded side.
constexpr const char* picture[side] = {
    "o...............",
    "oo..............",
    "owo.............",
    "owwo............",
    "owwwo...........",
    "owwwyo..........",
    "owwwyyo.........",
    "owwwyyyo........",
    "owwwyyyyo.......",
    "owwyyyyyyo......",
    "owwyoooooo......",
    "owyooyyo........",
    "oyo.owyo........",
    "oo...owyo.......",
    "o....owyo.......",
    "......oo........",
};

constexpr RGBQUAD colours[] = {
    {0, 0, 0, 0},          // black, transparent
    {128, 128, 128, 0},    // outline
    {255, 255, 255, 0},    // fill
    {128, 192, 192, 0},    // shade: red 192, green 192, blue 128
};

constexpr BYTE indexOf(char c) { return c == 'o' ? 1 : c == 'w' ? 2 : c == 'y' ? 3 : 0; }

// A DIB's rows go bottom-up; 16 bytes a row need no padding.
constexpr std::array<BYTE, side * side> dibRows() {
    std::array<BYTE, side * side> bits{};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) bits[static_cast<size_t>((side - 1 - y) * side + x)] = indexOf(picture[y][x]);
    return bits;
}

constexpr std::array<BYTE, side * side> cursorBits = dibRows();

}  // namespace

const BitmapResource cursorBitmapResource = {resourceIds::cursorBitmap, side, side, 8, cursorBits.data(), colours,
                                             static_cast<int>(sizeof(colours) / sizeof(colours[0]))};

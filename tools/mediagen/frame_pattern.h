// The pattern that numbered test videos carry: the frame's own number as a
// grid of big black and white cells, coarse enough to survive lossy coding.
//
// The grid covers the whole frame: columns x rows cells, cell i at column
// i % columns and row i / columns from the top-left. Cell i is white when bit
// i of patternBits(number) is set. Bits 0-15 hold the number, bits 16-19 a
// check nibble, so that a picture which is not a numbered frame reads as
// unreadable rather than as some number.
#pragma once

#include <cstdint>

namespace mediagen {

constexpr int patternColumns = 5;
constexpr int patternRows = 4;
constexpr int patternCells = patternColumns * patternRows;
constexpr int patternNumberBits = 16;
constexpr int patternMaxNumber = (1 << patternNumberBits) - 1;

constexpr uint32_t patternCheck(uint32_t number) {
    return ((number ^ (number >> 4) ^ (number >> 8) ^ (number >> 12)) & 0xF) ^ 0x5;
}

constexpr uint32_t patternBits(uint32_t number) {
    return (number & 0xFFFF) | (patternCheck(number & 0xFFFF) << patternNumberBits);
}

struct CellRect {
    int x0, y0, x1, y1;  // x1, y1 exclusive
};

constexpr CellRect patternCell(int cell, int width, int height) {
    int column = cell % patternColumns;
    int row = cell / patternColumns;
    return {column * width / patternColumns, row * height / patternRows,
            (column + 1) * width / patternColumns, (row + 1) * height / patternRows};
}

}  // namespace mediagen

// The pattern that numbered test videos carry: the frame's own number as a
// grid of big black and white cells, coarse enough to survive lossy coding.
//
// The grid covers the whole frame: kColumns x kRows cells, cell i at column
// i % kColumns and row i / kColumns from the top-left. Cell i is white when bit
// i of patternBits(number) is set. Bits 0-15 hold the number, bits 16-19 a
// check nibble, so that a picture which is not a numbered frame reads as
// unreadable rather than as some number.
#pragma once

#include <cstdint>

namespace mediagen {

constexpr int kPatternColumns = 5;
constexpr int kPatternRows = 4;
constexpr int kPatternCells = kPatternColumns * kPatternRows;
constexpr int kPatternNumberBits = 16;
constexpr int kPatternMaxNumber = (1 << kPatternNumberBits) - 1;

constexpr uint32_t patternCheck(uint32_t number) {
    return ((number ^ (number >> 4) ^ (number >> 8) ^ (number >> 12)) & 0xF) ^ 0x5;
}

constexpr uint32_t patternBits(uint32_t number) {
    return (number & 0xFFFF) | (patternCheck(number & 0xFFFF) << kPatternNumberBits);
}

struct CellRect {
    int x0, y0, x1, y1;  // x1, y1 exclusive
};

constexpr CellRect patternCell(int cell, int width, int height) {
    int column = cell % kPatternColumns;
    int row = cell / kPatternColumns;
    return {column * width / kPatternColumns, row * height / kPatternRows,
            (column + 1) * width / kPatternColumns, (row + 1) * height / kPatternRows};
}

}  // namespace mediagen

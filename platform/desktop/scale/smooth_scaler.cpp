#include "desktop/scale/smooth_scaler.h"

#include <cstddef>
#include <cstring>

namespace platform::desktop {

namespace {

// GCC's and Clang's portable vectors: SSE2 on x86-64, NEON on ARM.
typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint16_t Lanes8 __attribute__((vector_size(16)));
typedef uint16_t Lanes16 __attribute__((vector_size(32)));

// Where destination pixel i's centre falls among `sourceCount` pixels:
// the two to blend and the second's weight out of `one`, clamped to the
// outer centres. Exact integer arithmetic: the same taps on every machine.
struct Tap {
    int first = 0;
    int second = 0;
    uint32_t weight = 0;
};

Tap tapFor(int i, int sourceCount, int count, uint32_t one) {
    // (i + 0.5) * sourceCount / count - 0.5, times 2 * count.
    const int64_t denominator = 2 * static_cast<int64_t>(count);
    const int64_t numerator = (2 * static_cast<int64_t>(i) + 1) * sourceCount - count;
    Tap tap;
    if (numerator <= 0) return tap;
    tap.first = static_cast<int>(numerator / denominator);
    if (tap.first >= sourceCount - 1) {
        tap.first = tap.second = sourceCount - 1;
        return tap;
    }
    tap.second = tap.first + 1;
    tap.weight = static_cast<uint32_t>(((numerator % denominator) * one + denominator / 2) / denominator);
    if (tap.weight == one) tap = {tap.second, tap.second, 0};
    return tap;
}

uint32_t widen565(uint16_t v) {
    const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// One screen row from the two frame rows around it, 8.8 fixed point in,
// bytes out. The products' high halves (one instruction per eight lanes)
// lose at most 2/256 of a level.
[[gnu::always_inline]] inline void blendRowsBody(const uint16_t* upper, const uint16_t* lower, uint16_t weight,
                                               uint8_t* out, size_t count) {
    if (weight == 0) {
        for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>((upper[i] + 128u) >> 8);
        return;
    }
    const uint16_t wl = weight, wu = static_cast<uint16_t>(65536u - weight);
    for (size_t i = 0; i < count; ++i) {
        const uint16_t a = static_cast<uint16_t>((uint32_t{upper[i]} * wu) >> 16);
        const uint16_t b = static_cast<uint16_t>((uint32_t{lower[i]} * wl) >> 16);
        out[i] = static_cast<uint8_t>((a + b + 128u) >> 8);
    }
}

// Each kernel is compiled twice, plainly and for AVX2, and the one for the
// machine is picked once. An explicit choice rather than an ifunc: an ifunc's
// resolver runs before the sanitizers' runtimes are up.
__attribute__((target("avx2"))) void blendRowsAvx2(const uint16_t* upper, const uint16_t* lower, uint16_t weight,
                                                   uint8_t* out, size_t count) {
    blendRowsBody(upper, lower, weight, out, count);
}

void blendRowsPlain(const uint16_t* upper, const uint16_t* lower, uint16_t weight, uint8_t* out, size_t count) {
    blendRowsBody(upper, lower, weight, out, count);
}

[[gnu::always_inline]] inline void scaleRowAcrossBody(const std::vector<SmoothScaler::ColumnPair>& columns,
                                                      const uint8_t* sourceRow, uint16_t* out) {
    for (const SmoothScaler::ColumnPair& pair : columns) {
        uint64_t pixels[2];
        std::memcpy(&pixels[0], sourceRow + pair.left[0], 8);
        std::memcpy(&pixels[1], sourceRow + pair.left[1], 8);
        Bytes16 bytes;
        std::memcpy(&bytes, pixels, sizeof bytes);
        Lanes16 weights;
        std::memcpy(&weights, pair.weight, sizeof weights);
        const Lanes16 products = __builtin_convertvector(bytes, Lanes16) * weights;
        const Lanes8 firsts = __builtin_shufflevector(products, products, 0, 1, 2, 3, 8, 9, 10, 11);
        const Lanes8 seconds = __builtin_shufflevector(products, products, 4, 5, 6, 7, 12, 13, 14, 15);
        const Lanes8 blended = firsts + seconds;
        std::memcpy(out, &blended, sizeof blended);
        out += 8;
    }
}

__attribute__((target("avx2"))) void scaleRowAcrossAvx2(const std::vector<SmoothScaler::ColumnPair>& columns,
                                                        const uint8_t* sourceRow, uint16_t* out) {
    scaleRowAcrossBody(columns, sourceRow, out);
}

void scaleRowAcrossPlain(const std::vector<SmoothScaler::ColumnPair>& columns, const uint8_t* sourceRow,
                         uint16_t* out) {
    scaleRowAcrossBody(columns, sourceRow, out);
}

struct Kernels {
    void (*blendRows)(const uint16_t*, const uint16_t*, uint16_t, uint8_t*, size_t);
    void (*scaleRowAcross)(const std::vector<SmoothScaler::ColumnPair>&, const uint8_t*, uint16_t*);
};

const Kernels& kernels() {
    static const Kernels chosen = __builtin_cpu_supports("avx2") ? Kernels{blendRowsAvx2, scaleRowAcrossAvx2}
                                                                 : Kernels{blendRowsPlain, scaleRowAcrossPlain};
    return chosen;
}

}  // namespace

SmoothScaler::SmoothScaler(int sourceWidth, int sourceHeight, ScalePlace place)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), place_(place) {
    if (sourceWidth < 2 || sourceHeight <= 0 || place.width <= 0 || place.height <= 0) {
        place_ = {};
        return;
    }
    // An odd width gets a last pair whose second column repeats the first.
    // Each column reads two neighbouring frame pixels at once, so a column
    // on the last frame pixel reads it as the second of the last two.
    columns_.resize((place.width + 1) / 2);
    for (int x = 0; x < place.width; x += 2) {
        ColumnPair& pair = columns_[x / 2];
        for (int k = 0; k < 2; ++k) {
            Tap tap = tapFor(x + k < place.width ? x + k : x, sourceWidth, place.width, 256);
            if (tap.first == sourceWidth - 1) tap = {sourceWidth - 2, sourceWidth - 1, 256};
            pair.left[k] = tap.first * 4;
            for (int lane = 0; lane < 4; ++lane) {
                pair.weight[8 * k + lane] = static_cast<uint16_t>(256 - tap.weight);
                pair.weight[8 * k + 4 + lane] = static_cast<uint16_t>(tap.weight);
            }
        }
    }
    rows_.resize(place.height);
    for (int y = 0; y < place.height; ++y) {
        const Tap tap = tapFor(y, sourceHeight, place.height, 65536);
        rows_[y] = {tap.first, tap.second, static_cast<uint16_t>(tap.weight)};
    }
    wide_.resize(sourceWidth);
    for (auto& row : across_) row.resize(columns_.size() * 8);
}

bool SmoothScaler::fits(int sourceWidth, int sourceHeight, ScalePlace place) const {
    return sourceWidth == sourceWidth_ && sourceHeight == sourceHeight_ && place.x == place_.x &&
           place.y == place_.y && place.width == place_.width && place.height == place_.height;
}

bool SmoothScaler::placeInside(const ScaleTarget& target) const {
    return place_.width > 0 && place_.x >= 0 && place_.y >= 0 && place_.x + place_.width <= target.width &&
           place_.y + place_.height <= target.height;
}

// 8.8 fixed point per lane: weights out of 256 keep a * (256 - w) + b * w
// within 16 bits. Two screen pixels an iteration: their four frame pixels
// in two loads, one multiply, and the two halves of each pair added.
void SmoothScaler::scaleRowAcross(const uint8_t* sourceRow, uint16_t* out) const {
    kernels().scaleRowAcross(columns_, sourceRow, out);
}

// Keeps the last two frame rows scaled across, never replacing the one
// holding `keep`: going down the place, each frame row is scaled once.
const uint16_t* SmoothScaler::scaledAcross(const ScaleSource& source, int row, int keep) {
    for (int slot = 0; slot < 2; ++slot)
        if (acrossRow_[slot] == row) return across_[slot].data();
    const int slot = acrossRow_[0] == keep ? 1 : 0;
    const uint8_t* sourceRow = source.pixels + static_cast<ptrdiff_t>(row) * source.pitch;
    if (source.layout == SourceLayout::rgb565) {
        const auto* narrow = reinterpret_cast<const uint16_t*>(sourceRow);
        for (int x = 0; x < sourceWidth_; ++x) wide_[x] = widen565(narrow[x]);
        sourceRow = reinterpret_cast<const uint8_t*>(wide_.data());
    }
    scaleRowAcross(sourceRow, across_[slot].data());
    acrossRow_[slot] = row;
    return across_[slot].data();
}

void SmoothScaler::scale(const ScaleSource& source, const ScaleTarget& target, std::span<const ScaleTarget> copies) {
    if (!placeInside(target) || source.width != sourceWidth_ || source.height != sourceHeight_) return;
    for (const ScaleTarget& copy : copies)
        if (!placeInside(copy)) return;
    acrossRow_[0] = acrossRow_[1] = -1;  // a new frame
    const size_t lanes = static_cast<size_t>(place_.width) * 4;
    const auto placeRow = [this](const ScaleTarget& in, int y) {
        return in.pixels + static_cast<ptrdiff_t>(place_.y + y) * in.pitch + place_.x * 4;
    };
    for (int y = 0; y < place_.height; ++y) {
        const RowTap& tap = rows_[y];
        const uint16_t* upper = scaledAcross(source, tap.first, -1);
        const uint16_t* lower = scaledAcross(source, tap.second, tap.first);
        uint8_t* row = placeRow(target, y);
        kernels().blendRows(upper, lower, tap.weight, row, lanes);
        for (const ScaleTarget& copy : copies) std::memcpy(placeRow(copy, y), row, lanes);
    }
}

void SmoothScaler::fillBars(const ScaleTarget& target) const {
    const bool placed = placeInside(target);
    for (int y = 0; y < target.height; ++y) {
        uint8_t* row = target.pixels + static_cast<ptrdiff_t>(y) * target.pitch;
        if (!placed || y < place_.y || y >= place_.y + place_.height) {
            std::memset(row, 0, static_cast<size_t>(target.width) * 4);
            continue;
        }
        std::memset(row, 0, static_cast<size_t>(place_.x) * 4);
        const int right = place_.x + place_.width;
        std::memset(row + static_cast<ptrdiff_t>(right) * 4, 0, static_cast<size_t>(target.width - right) * 4);
    }
}

}  // namespace platform::desktop

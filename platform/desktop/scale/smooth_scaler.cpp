#include "desktop/scale/smooth_scaler.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "kernel/page_warming.h"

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

// Screen column x's two neighbouring frame pixels: a column on the last
// frame pixel reads it as the second of the last two.
Tap columnTap(int x, int sourceWidth, int width) {
    Tap tap = tapFor(x, sourceWidth, width, 256);
    if (tap.first == sourceWidth - 1) tap = {sourceWidth - 2, sourceWidth - 1, 256};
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

// Each kernel is compiled for the machine at large and for AVX2, and the
// ones for the machine are picked once. An explicit choice rather than an
// ifunc: an ifunc's resolver runs before the sanitizers' runtimes are up.
//
// The row goes to the first of `out`, and is copied from there while it is
// in the cache.
void blendRowsPlain(const uint16_t* upper, const uint16_t* lower, uint16_t weight, std::span<uint8_t* const> out,
                    size_t count) {
    blendRowsBody(upper, lower, weight, out[0], count);
    for (uint8_t* copy : out.subspan(1)) std::memcpy(copy, out[0], count);
}

// The same arithmetic, 32 bytes a step, each step stored into every row of
// `out` past the cache: the display server reads the rows next, from
// another core, and a cached row would first have been read in for nothing.
__attribute__((target("avx2"))) inline __m256i blendStepAvx2(const uint16_t* upper, const uint16_t* lower,
                                                             __m256i wu, __m256i wl, bool upperOnly) {
    const __m256i half = _mm256_set1_epi16(128);
    __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper));
    __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + 16));
    if (!upperOnly) {
        const __m256i lowerFirst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower));
        const __m256i lowerSecond = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + 16));
        first = _mm256_add_epi16(_mm256_mulhi_epu16(first, wu), _mm256_mulhi_epu16(lowerFirst, wl));
        second = _mm256_add_epi16(_mm256_mulhi_epu16(second, wu), _mm256_mulhi_epu16(lowerSecond, wl));
    }
    first = _mm256_srli_epi16(_mm256_add_epi16(first, half), 8);
    second = _mm256_srli_epi16(_mm256_add_epi16(second, half), 8);
    // The pack interleaves the two halves' 64-bit quarters; the permute puts them back in order.
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
}

__attribute__((target("avx2"))) void blendRowsAvx2(const uint16_t* upper, const uint16_t* lower, uint16_t weight,
                                                   std::span<uint8_t* const> out, size_t count) {
    constexpr size_t step = 32;
    // Up to the first row's first 32-byte boundary, and the last partial step, as the plain kernel does.
    const size_t head = std::min(count, (step - reinterpret_cast<uintptr_t>(out[0]) % step) % step);
    const size_t body = head + (count - head) / step * step;
    const auto edge = [&](size_t from, size_t to) {
        if (from == to) return;
        blendRowsBody(upper + from, lower + from, weight, out[0] + from, to - from);
        for (uint8_t* copy : out.subspan(1)) std::memcpy(copy + from, out[0] + from, to - from);
    };
    edge(0, head);
    const __m256i wu = _mm256_set1_epi16(static_cast<int16_t>(65536u - weight));
    const __m256i wl = _mm256_set1_epi16(static_cast<int16_t>(weight));
    if (out.size() == 1) {
        // One screen, the usual case: its row is aligned from `head` on.
        for (size_t i = head; i < body; i += step)
            _mm256_stream_si256(reinterpret_cast<__m256i*>(out[0] + i),
                                blendStepAvx2(upper + i, lower + i, wu, wl, weight == 0));
        edge(body, count);
        _mm_sfence();
        return;
    }
    for (size_t i = head; i < body; i += step) {
        const __m256i bytes = blendStepAvx2(upper + i, lower + i, wu, wl, weight == 0);
        for (uint8_t* row : out) {
            auto* to = reinterpret_cast<__m256i*>(row + i);
            if (reinterpret_cast<uintptr_t>(to) % step == 0)
                _mm256_stream_si256(to, bytes);
            else
                _mm256_storeu_si256(to, bytes);
        }
    }
    edge(body, count);
    // Streaming stores are not ordered with later ones: the row is complete
    // before anything that tells the server to read it.
    _mm_sfence();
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

// Four screen columns a step: each pair's window in one half of a register,
// the left and right channels spread to 16-bit lanes by one shuffle each.
// left * (256 - w) + right * w is at most 255 * 256: the low halves of the
// products are exact.
__attribute__((target("avx2"))) void scaleQuadsAcrossAvx2(const std::vector<SmoothScaler::ColumnQuad>& quads,
                                                          const int32_t* windows, const uint8_t* sourceRow,
                                                          uint16_t* out) {
    const __m256i nextPixel = _mm256_set1_epi8(4);
    const __m256i whole = _mm256_set1_epi16(256);
    for (const SmoothScaler::ColumnQuad& quad : quads) {
        const __m128i firstWindow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sourceRow + windows[0]));
        const __m128i secondWindow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sourceRow + windows[1]));
        const __m256i pixels = _mm256_inserti128_si256(_mm256_castsi128_si256(firstWindow), secondWindow, 1);
        const __m256i left = _mm256_load_si256(reinterpret_cast<const __m256i*>(quad.left));
        const __m256i rightWeight = _mm256_load_si256(reinterpret_cast<const __m256i*>(quad.weight));
        const __m256i lefts = _mm256_shuffle_epi8(pixels, left);
        const __m256i rights = _mm256_shuffle_epi8(pixels, _mm256_add_epi8(left, nextPixel));
        const __m256i blended = _mm256_add_epi16(_mm256_mullo_epi16(lefts, _mm256_sub_epi16(whole, rightWeight)),
                                                 _mm256_mullo_epi16(rights, rightWeight));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), blended);
        windows += 2;
        out += 16;
    }
}

struct Kernels {
    void (*blendRows)(const uint16_t*, const uint16_t*, uint16_t, std::span<uint8_t* const>, size_t);
    void (*scaleRowAcross)(const std::vector<SmoothScaler::ColumnPair>&, const uint8_t*, uint16_t*);
    // None where the machine lacks it.
    void (*scaleQuadsAcross)(const std::vector<SmoothScaler::ColumnQuad>&, const int32_t*, const uint8_t*, uint16_t*);
};

const Kernels& kernels() {
    static const Kernels chosen = __builtin_cpu_supports("avx2")
                                      ? Kernels{blendRowsAvx2, scaleRowAcrossAvx2, scaleQuadsAcrossAvx2}
                                      : Kernels{blendRowsPlain, scaleRowAcrossPlain, nullptr};
    return chosen;
}

}  // namespace

SmoothScaler::SmoothScaler(int sourceWidth, int sourceHeight, ScalePlace place)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), place_(place) {
    if (sourceWidth < 2 || sourceHeight <= 0 || place.width <= 0 || place.height <= 0) {
        place_ = {};
        return;
    }
    if (!kernels().scaleQuadsAcross || !layQuads()) layPairs();
    rows_.resize(place.height);
    for (int y = 0; y < place.height; ++y) {
        const Tap tap = tapFor(y, sourceHeight, place.height, 65536);
        rows_[y] = {tap.first, tap.second, static_cast<uint16_t>(tap.weight)};
    }
    wide_.resize(sourceWidth);
    const size_t lanes = quads_.empty() ? columns_.size() * 8 : quads_.size() * 16;
    for (auto& row : across_) row.resize(lanes);
}

// An odd width gets a last pair whose second column repeats the first.
void SmoothScaler::layPairs() {
    columns_.resize((place_.width + 1) / 2);
    for (int x = 0; x < place_.width; x += 2) {
        ColumnPair& pair = columns_[x / 2];
        for (int k = 0; k < 2; ++k) {
            const Tap tap = columnTap(std::min(x + k, place_.width - 1), sourceWidth_, place_.width);
            pair.left[k] = tap.first * 4;
            for (int lane = 0; lane < 4; ++lane) {
                pair.weight[8 * k + lane] = static_cast<uint16_t>(256 - tap.weight);
                pair.weight[8 * k + 4 + lane] = static_cast<uint16_t>(tap.weight);
            }
        }
    }
}

// The last quad is filled up with the last column. Lays nothing, and
// answers false, where a pair's frame pixels do not lie among four
// neighbouring ones: below half size, or for a frame under four pixels wide.
bool SmoothScaler::layQuads() {
    if (sourceWidth_ < 4) return false;
    const size_t pairCount = (static_cast<size_t>(place_.width) + 3) / 4 * 2;
    std::vector<ColumnQuad> quads(pairCount / 2);
    std::vector<int32_t> windows(pairCount);
    for (size_t pair = 0; pair < pairCount; ++pair) {
        Tap taps[2];
        for (int k = 0; k < 2; ++k)
            taps[k] = columnTap(std::min(static_cast<int>(2 * pair) + k, place_.width - 1), sourceWidth_, place_.width);
        // The window ends at the row's end, so that no load reaches past it.
        const int window = std::min(taps[0].first, sourceWidth_ - 4);
        if (taps[1].first + 1 - window > 3) return false;
        windows[pair] = window * 4;
        ColumnQuad& quad = quads[pair / 2];
        for (int k = 0; k < 2; ++k)
            for (int channel = 0; channel < 4; ++channel) {
                const size_t lane = 8 * (pair % 2) + 4 * k + channel;
                quad.left[2 * lane] = static_cast<uint8_t>(4 * (taps[k].first - window) + channel);
                quad.left[2 * lane + 1] = 0x80;
                quad.weight[lane] = static_cast<uint16_t>(taps[k].weight);
            }
    }
    quads_ = std::move(quads);
    windows_ = std::move(windows);
    return true;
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
// within 16 bits. The pairs' kernel takes two screen pixels a step: their
// four frame pixels in two loads, one multiply, and the two halves of each
// pair added.
void SmoothScaler::scaleRowAcross(const uint8_t* sourceRow, uint16_t* out) const {
    if (quads_.empty())
        kernels().scaleRowAcross(columns_, sourceRow, out);
    else
        kernels().scaleQuadsAcross(quads_, windows_.data(), sourceRow, out);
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
    std::vector<uint8_t*> rows(1 + copies.size());
    // The screen rows are in memory the display server shares, on small pages.
    constexpr int warmAhead = 2;  // rows
    for (int y = 0; y < place_.height; ++y) {
        if (y + warmAhead < place_.height) {
            warmPages(placeRow(target, y + warmAhead), lanes);
            for (const ScaleTarget& copy : copies) warmPages(placeRow(copy, y + warmAhead), lanes);
        }
        const RowTap& tap = rows_[y];
        const uint16_t* upper = scaledAcross(source, tap.first, -1);
        const uint16_t* lower = scaledAcross(source, tap.second, tap.first);
        rows[0] = placeRow(target, y);
        for (size_t k = 0; k < copies.size(); ++k) rows[k + 1] = placeRow(copies[k], y);
        kernels().blendRows(upper, lower, tap.weight, rows, lanes);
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

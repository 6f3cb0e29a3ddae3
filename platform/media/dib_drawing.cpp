#include "media/dib_drawing.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kernel/page_warming.h"

namespace platform::detail {

namespace {

constexpr int maxSide = 16384;
constexpr DWORD maxHeaderSize = 124;  // the largest bitmap header version
constexpr DWORD maxColours = 256;

inline uint32_t loadBgr(const uint8_t* p) { return p[0] | p[1] << 8 | static_cast<uint32_t>(p[2]) << 16; }

inline void store(uint8_t* d, uint32_t rgb, int depth) {
    if (depth == 32) {
        std::memcpy(d, &rgb, 4);
    } else if (depth == 24) {
        d[0] = static_cast<uint8_t>(rgb);
        d[1] = static_cast<uint8_t>(rgb >> 8);
        d[2] = static_cast<uint8_t>(rgb >> 16);
    } else {
        uint16_t v = static_cast<uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
        std::memcpy(d, &v, 2);
    }
}

// 24-bit to 32-bit, 8 pixels a step: one 32-byte load holds them; a dword
// permute gives each 128-bit lane its four pixels, which a byte shuffle
// spreads to four bytes apiece. The last step is aligned to the run's end, so
// that no load reaches past it and no pixel is left to a slow loop.
__attribute__((target("avx2"))) inline void avx2Step(uint8_t* d, const uint8_t* s, __m256i lanes) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(in, lanes), spread));
}

__attribute__((target("avx2"))) int run24to32Avx2(uint8_t* d, const uint8_t* s, int count) {
    constexpr int pixelsPerStep = 8;
    if (count < pixelsPerStep + 3) return 0;
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
    int at = 0;
    // A load takes 32 bytes for the 24 it uses: whole steps while 3 more pixels follow.
    for (; at + pixelsPerStep + 3 <= count; at += pixelsPerStep) avx2Step(d + 4 * at, s + 3 * at, lanes);
    // The end: the load starts 8 bytes early, so its pixels sit two dwords up.
    int last = count - pixelsPerStep;
    avx2Step(d + 4 * last, s + 3 * last - 8, _mm256_setr_epi32(2, 3, 4, 0, 5, 6, 7, 0));
    return count;
}

// The same with 128-bit registers: four overlapping 16-byte loads each hold
// four whole pixels.
__attribute__((target("ssse3"))) int run24to32Ssse3(uint8_t* d, const uint8_t* s, int count) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int done = 0;
    // Each step reads 52 bytes: stop while two more pixels are left.
    for (; done + 18 <= count; done += 16, s += 48, d += 64) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 12));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 24));
        __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 36));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(a, spread));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_shuffle_epi8(b, spread));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), _mm_shuffle_epi8(c, spread));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 48), _mm_shuffle_epi8(e, spread));
    }
    return done;
}

using WideRun = int (*)(uint8_t*, const uint8_t*, int);

// The widest 24-to-32 run this processor has, or none.
WideRun wideRun24to32() {
    static const WideRun chosen = __builtin_cpu_supports("avx2")    ? run24to32Avx2
                                  : __builtin_cpu_supports("ssse3") ? run24to32Ssse3
                                                                    : nullptr;
    return chosen;
}

template <int SourceDepth, int TargetDepth>
void convertRun(uint8_t* d, const uint8_t* s, int count) {
    constexpr int sb = SourceDepth / 8, db = TargetDepth / 8;
    if constexpr (SourceDepth == TargetDepth) {
        std::memcpy(d, s, static_cast<size_t>(count) * sb);
        return;
    }
    if constexpr (SourceDepth == 24 && TargetDepth == 32) {
        if (WideRun wide = wideRun24to32()) {
            int done = wide(d, s, count);
            d += done * 4;
            s += done * 3;
            count -= done;
        }
    }
    for (int i = 0; i < count; ++i) store(d + i * db, loadBgr(s + i * sb), TargetDepth);
}

template <int SourceDepth, int TargetDepth>
void convertMapped(uint8_t* d, const uint8_t* row, const int* columns, int count) {
    constexpr int db = TargetDepth / 8;
    for (int i = 0; i < count; ++i) store(d + i * db, loadBgr(row + columns[i]), TargetDepth);
}

using RunFunction = void (*)(uint8_t*, const uint8_t*, int);
using MappedFunction = void (*)(uint8_t*, const uint8_t*, const int*, int);

template <int SourceDepth>
RunFunction runFor(int targetDepth) {
    return targetDepth == 32 ? convertRun<SourceDepth, 32>
           : targetDepth == 24 ? convertRun<SourceDepth, 24>
                               : convertRun<SourceDepth, 16>;
}

template <int SourceDepth>
MappedFunction mappedFor(int targetDepth) {
    return targetDepth == 32 ? convertMapped<SourceDepth, 32>
           : targetDepth == 24 ? convertMapped<SourceDepth, 24>
                               : convertMapped<SourceDepth, 16>;
}

// The source index for target step i of n over a source span of m: the
// source pixel under the target pixel's centre.
inline int nearest(int i, int n, int m) {
    return static_cast<int>((static_cast<int64_t>(2 * i + 1) * m) / (2 * static_cast<int64_t>(n)));
}

}  // namespace

bool describeDib(const BITMAPINFOHEADER* header, const void* bits, DibSource& out) {
    if (!header || header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > maxHeaderSize) return false;
    if (header->biCompression != BI_RGB || (header->biBitCount != 24 && header->biBitCount != 32)) return false;
    if (header->biWidth <= 0 || header->biWidth > maxSide || header->biHeight == 0 ||
        std::abs(header->biHeight) > maxSide || header->biClrUsed > maxColours)
        return false;
    int height = std::abs(header->biHeight);
    ptrdiff_t stride = ((static_cast<ptrdiff_t>(header->biWidth) * header->biBitCount + 31) / 32) * 4;
    uint64_t needed = static_cast<uint64_t>(stride) * height;
    if (header->biSizeImage != 0 && header->biSizeImage < needed) return false;
    const uint8_t* rows = bits ? static_cast<const uint8_t*>(bits)
                               : reinterpret_cast<const uint8_t*>(header) + header->biSize + header->biClrUsed * 4;
    bool bottomUp = header->biHeight > 0;
    out.top = bottomUp ? rows + (height - 1) * stride : rows;
    out.pitch = bottomUp ? -stride : stride;
    out.width = header->biWidth;
    out.height = height;
    out.bitsPerPixel = header->biBitCount;
    return true;
}

void drawDib(const PixelTarget& target, DrawRect to, const DibSource& source, DrawRect from,
             std::vector<int>& scratch) {
    if (to.width <= 0 || to.height <= 0 || from.width <= 0 || from.height <= 0) return;
    int left = std::max(to.x, 0), right = static_cast<int>(std::min<int64_t>(int64_t{to.x} + to.width, target.width));
    int top = std::max(to.y, 0), bottom = static_cast<int>(std::min<int64_t>(int64_t{to.y} + to.height, target.height));
    if (left >= right || top >= bottom) return;
    int count = right - left;
    int targetBytes = target.bitsPerPixel / 8, sourceBytes = source.bitsPerPixel / 8;
    bool sameWidth = to.width == from.width;
    RunFunction run = source.bitsPerPixel == 24 ? runFor<24>(target.bitsPerPixel) : runFor<32>(target.bitsPerPixel);
    MappedFunction mapped =
        source.bitsPerPixel == 24 ? mappedFor<24>(target.bitsPerPixel) : mappedFor<32>(target.bitsPerPixel);
    if (!sameWidth) {
        scratch.resize(static_cast<size_t>(count));
        for (int x = left; x < right; ++x)
            scratch[x - left] = (from.x + nearest(x - to.x, to.width, from.width)) * sourceBytes;
    }
    int firstColumn = (from.x + (left - to.x)) * sourceBytes;
    const auto sourceRowOf = [&](int y) {
        return from.y + (to.height == from.height ? y - to.y : nearest(y - to.y, to.height, from.height));
    };
    // The program's own frame, the usual source, lies on small pages.
    constexpr int warmAhead = 4;  // rows
    const size_t sourceSpan = static_cast<size_t>(sameWidth ? count : from.width) * sourceBytes;
    const int sourceStart = sameWidth ? firstColumn : from.x * sourceBytes;
    int previousRow = -1;
    uint8_t* previousTarget = nullptr;
    for (int y = top; y < bottom; ++y) {
        int sourceRow = sourceRowOf(y);
        if (y + warmAhead < bottom) warmPages(source.top + source.pitch * sourceRowOf(y + warmAhead) + sourceStart, sourceSpan);
        uint8_t* d = target.row(y) + static_cast<ptrdiff_t>(left) * targetBytes;
        if (sourceRow == previousRow) {
            // Stretched upwards: the row repeats the one above.
            std::memcpy(d, previousTarget, static_cast<size_t>(count) * targetBytes);
            continue;
        }
        const uint8_t* s = source.top + source.pitch * sourceRow;
        if (sameWidth)
            run(d, s + firstColumn, count);
        else
            mapped(d, s, scratch.data(), count);
        previousRow = sourceRow;
        previousTarget = d;
    }
}

}  // namespace platform::detail

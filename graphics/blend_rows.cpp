#include "graphics/blend_rows.h"

#include <immintrin.h>

namespace {

// Moves d towards c by (|c - d| * e) >> 8, rounding the change towards d.
inline BYTE blendChannel(uint32_t c, uint32_t d, uint32_t e) {
    return BYTE(c >= d ? d + (((c - d) * e) >> 8) : d - (((d - c) * e) >> 8));
}

}  // namespace

void blendRowPlain(const uint32_t* source, BYTE* destination, uint32_t count, uint32_t alpha) {
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t s = source[i];
        uint32_t a = s & 0xFF;
        if (a == 0) continue;
        uint32_t e = (a * alpha) >> 8;
        BYTE* d = destination + 3 * i;
        d[0] = blendChannel((s >> 8) & 0xFF, d[0], e);
        d[1] = blendChannel((s >> 16) & 0xFF, d[1], e);
        d[2] = blendChannel(s >> 24, d[2], e);
    }
}

namespace {

// Sixteen pixels are 48 destination bytes, taken as four lanes of four pixels:
// bytes 0-15, 12-27, 24-39 and 32-47 (the last lane's four pixels sit in its
// bytes 4-15). Each lane's source words (bytes alpha, blue, green, red) are
// shuffled into the destination's order (blue, green, red). The lane bytes
// with no pixel of their own are computed but never kept: the stores go in
// address order and each rewrites the previous one's spare bytes. Nothing
// outside the 48 bytes is read or written, and no load overlaps a store
// still in flight.
//
// The arithmetic runs on 16-bit lanes holding two channel bytes: the step
// (|c - d| * e) >> 8 of each byte is the high half of |c - d| * (e << 8).
struct VectorBlend {
    __m256i colourFirst, colourSecond;      // source bytes to destination order
    __m256i eLowFirst, eLowSecond;          // e << 8 of a lane's low channel byte
    __m256i eHighFirst, eHighSecond;        // e << 8 of a lane's high channel byte
    __m256i opaqueE;                        // e << 8 of an opaque pixel
    __m256i alphaByte, globalAlpha, lowBytes, highBytes, zero, lastLane;

    __attribute__((target("avx2"))) explicit VectorBlend(uint32_t alpha) {
        colourFirst = _mm256_setr_epi8(1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1,  //
                                       1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1);
        colourSecond = _mm256_setr_epi8(1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1,  //
                                        -1, -1, -1, -1, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15);
        // The e of each pixel (byte 0 of its word) to the high byte of the
        // 16-bit lane whose low (or high) byte is one of its channels.
        eLowFirst = _mm256_setr_epi8(-1, 0, -1, 0, -1, 4, -1, 8, -1, 8, -1, 12, -1, -1, -1, -1,  //
                                     -1, 0, -1, 0, -1, 4, -1, 8, -1, 8, -1, 12, -1, -1, -1, -1);
        eHighFirst = _mm256_setr_epi8(-1, 0, -1, 4, -1, 4, -1, 8, -1, 12, -1, 12, -1, -1, -1, -1,  //
                                      -1, 0, -1, 4, -1, 4, -1, 8, -1, 12, -1, 12, -1, -1, -1, -1);
        eLowSecond = _mm256_setr_epi8(-1, 0, -1, 0, -1, 4, -1, 8, -1, 8, -1, 12, -1, -1, -1, -1,  //
                                      -1, -1, -1, -1, -1, 0, -1, 0, -1, 4, -1, 8, -1, 8, -1, 12);
        eHighSecond = _mm256_setr_epi8(-1, 0, -1, 4, -1, 4, -1, 8, -1, 12, -1, 12, -1, -1, -1, -1,  //
                                       -1, -1, -1, -1, -1, 0, -1, 4, -1, 4, -1, 8, -1, 12, -1, 12);
        opaqueE = _mm256_set1_epi16(short(((255 * alpha) >> 8) << 8));
        alphaByte = _mm256_set1_epi32(0xFF);
        globalAlpha = _mm256_set1_epi16(short(alpha << 8));
        lowBytes = _mm256_set1_epi16(0x00FF);
        highBytes = _mm256_set1_epi16(short(0xFF00));
        zero = _mm256_setzero_si256();
        // Bytes 32-47: the third lane's bytes 8-11, then the fourth lane's 4-15.
        lastLane = _mm256_setr_epi32(2, 5, 6, 7, 0, 0, 0, 0);
    }

    // e = (a * alpha) >> 8 of eight pixels, in byte 0 of each word.
    __attribute__((target("avx2"))) __m256i effectiveAlpha(__m256i s) const {
        return _mm256_mulhi_epu16(_mm256_and_si256(s, alphaByte), globalAlpha);
    }

    // Eight pixels' colours `c` (destination order) onto their bytes `d`.
    __attribute__((target("avx2"))) __m256i blend(__m256i c, __m256i d, __m256i eLow, __m256i eHigh) const {
        __m256i up = _mm256_subs_epu8(c, d);
        __m256i difference = _mm256_or_si256(up, _mm256_subs_epu8(d, c));  // |c - d|
        __m256i stepLow = _mm256_mulhi_epu16(_mm256_and_si256(difference, lowBytes), eLow);
        __m256i stepHigh = _mm256_mulhi_epu16(_mm256_and_si256(difference, highBytes), eHigh);
        __m256i step = _mm256_or_si256(stepLow, _mm256_and_si256(stepHigh, highBytes));
        // Where c <= d, d - step is ~(~d + step); elsewhere d + step.
        __m256i down = _mm256_cmpeq_epi8(up, zero);
        return _mm256_xor_si256(_mm256_add_epi8(_mm256_xor_si256(d, down), step), down);
    }
};

}  // namespace

__attribute__((target("avx2"))) void blendRowAvx2(const uint32_t* source, BYTE* destination, uint32_t count,
                                                    uint32_t alpha) {
    const VectorBlend kernel(alpha);
    uint32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i + 8));
        if (_mm256_testz_si256(_mm256_or_si256(first, second), kernel.alphaByte)) continue;  // all transparent

        BYTE* d = destination + 3 * i;
        auto lane = [d](int offset) { return reinterpret_cast<__m128i*>(d + offset); };
        __m256i firstBytes = _mm256_loadu2_m128i(lane(12), lane(0));
        __m256i secondBytes = _mm256_loadu2_m128i(lane(32), lane(24));
        __m256i firstColours = _mm256_shuffle_epi8(first, kernel.colourFirst);
        __m256i secondColours = _mm256_shuffle_epi8(second, kernel.colourSecond);
        if (_mm256_testc_si256(_mm256_and_si256(first, second), kernel.alphaByte)) {
            // All sixteen opaque: one e for every channel.
            firstBytes = kernel.blend(firstColours, firstBytes, kernel.opaqueE, kernel.opaqueE);
            secondBytes = kernel.blend(secondColours, secondBytes, kernel.opaqueE, kernel.opaqueE);
        } else {
            __m256i firstE = kernel.effectiveAlpha(first), secondE = kernel.effectiveAlpha(second);
            firstBytes = kernel.blend(firstColours, firstBytes, _mm256_shuffle_epi8(firstE, kernel.eLowFirst),
                                      _mm256_shuffle_epi8(firstE, kernel.eHighFirst));
            secondBytes = kernel.blend(secondColours, secondBytes, _mm256_shuffle_epi8(secondE, kernel.eLowSecond),
                                       _mm256_shuffle_epi8(secondE, kernel.eHighSecond));
        }

        // In address order, each store rewriting the previous one's spare bytes.
        _mm_storeu_si128(lane(0), _mm256_castsi256_si128(firstBytes));
        _mm_storeu_si128(lane(12), _mm256_extracti128_si256(firstBytes, 1));
        _mm_storeu_si128(lane(24), _mm256_castsi256_si128(secondBytes));
        _mm_storeu_si128(lane(32), _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(secondBytes, kernel.lastLane)));
    }
    blendRowPlain(source + i, destination + 3 * i, count - i, alpha);
}

bool avx2BlendAvailable() { return __builtin_cpu_supports("avx2"); }

BlendRowFunction fastestBlendRow() {
    static const BlendRowFunction chosen = avx512BlendAvailable() ? blendRowAvx512
                                           : avx2BlendAvailable() ? blendRowAvx2
                                                                  : blendRowPlain;
    return chosen;
}

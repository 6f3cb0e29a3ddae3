// The AVX-512 row kernel: 64 pixels (192 destination bytes, three full
// registers) per step, with no byte of a register left idle.
#include "graphics/blend_rows.h"

#include <immintrin.h>

namespace {

// Byte tables of the two-source byte permutes that build, for destination
// register k (0-2) of a group, the value each destination byte needs from the
// group's four source registers: register k (index bit 6 clear) or k + 1 (set).
struct PermuteTables {
    alignas(64) uint8_t colour[3][64];  // the source colour byte matching each destination byte
    alignas(64) uint8_t eLow[3][64];    // e of the pixel of each 16-bit lane's low byte
    alignas(64) uint8_t eHigh[3][64];   // e of the pixel of each 16-bit lane's high byte
};

constexpr uint8_t permuteIndex(int k, int sourceByte) { return uint8_t((sourceByte / 64 - k) * 64 + sourceByte % 64); }

constexpr PermuteTables makePermuteTables() {
    PermuteTables tables{};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 64; ++j) {
            int byte = 64 * k + j;  // in the group's 192 destination bytes
            int lowByte = byte & ~1;
            // A pixel p has its word at source byte 4p: alpha, then blue, green, red.
            tables.colour[k][j] = permuteIndex(k, 4 * (byte / 3) + 1 + byte % 3);
            tables.eLow[k][j] = permuteIndex(k, 4 * (lowByte / 3));
            tables.eHigh[k][j] = permuteIndex(k, 4 * ((lowByte + 1) / 3));
        }
    return tables;
}

constexpr PermuteTables permuteTables = makePermuteTables();

#define MIREVAL_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The same arithmetic as the AVX2 kernel, on 64 destination bytes: e << 8 in
// the high byte of each 16-bit lane (eLow for its low channel byte, eHigh for
// its high one), the step as the high half of |c - d| * (e << 8).
MIREVAL_AVX512 __m512i blendBytes(__m512i c, __m512i d, __m512i eLow, __m512i eHigh) {
    const __m512i lowBytes = _mm512_set1_epi16(0x00FF);
    const __m512i highBytes = _mm512_set1_epi16(short(0xFF00));
    __m512i difference = _mm512_or_si512(_mm512_subs_epu8(c, d), _mm512_subs_epu8(d, c));
    __m512i stepLow = _mm512_mulhi_epu16(_mm512_and_si512(difference, lowBytes), eLow);
    __m512i stepHigh = _mm512_mulhi_epu16(_mm512_and_si512(difference, highBytes), eHigh);
    __m512i step = _mm512_ternarylogic_epi32(stepLow, stepHigh, highBytes, 0xF8);  // low | (high & 0xFF00)
    __mmask64 falls = _mm512_cmplt_epu8_mask(c, d);
    return _mm512_mask_sub_epi8(_mm512_add_epi8(d, step), falls, d, step);
}

}  // namespace

MIREVAL_AVX512 void blendRowAvx512(const uint32_t* source, BYTE* destination, uint32_t count, uint32_t alpha) {
    const __mmask64 highByteOfEachLane = 0xAAAAAAAAAAAAAAAAull;
    const __m512i alphaByte = _mm512_set1_epi32(0xFF);
    const __m512i globalAlpha = _mm512_set1_epi16(short(alpha << 8));
    const __m512i opaqueE = _mm512_set1_epi16(short(((255 * alpha) >> 8) << 8));

    uint32_t i = 0;
    for (; i + 64 <= count; i += 64) {
        __m512i s[4];
        for (int k = 0; k < 4; ++k) s[k] = _mm512_loadu_si512(source + i + 16 * k);
        __m512i alphas = _mm512_and_si512(_mm512_and_si512(s[0], s[1]), _mm512_and_si512(s[2], s[3]));
        bool opaque = _mm512_cmpeq_epi32_mask(_mm512_and_si512(alphas, alphaByte), alphaByte) == 0xFFFF;
        __m512i e[4];
        if (!opaque) {
            __m512i any = _mm512_or_si512(_mm512_or_si512(s[0], s[1]), _mm512_or_si512(s[2], s[3]));
            if (!_mm512_test_epi32_mask(any, alphaByte)) continue;  // all 64 transparent
            // e = (a * alpha) >> 8 in byte 0 of each word.
            for (int k = 0; k < 4; ++k) e[k] = _mm512_mulhi_epu16(_mm512_and_si512(s[k], alphaByte), globalAlpha);
        }

        BYTE* d = destination + 3 * i;
        for (int k = 0; k < 3; ++k) {
            __m512i bytes = _mm512_loadu_si512(d + 64 * k);
            __m512i c = _mm512_permutex2var_epi8(s[k], _mm512_load_si512(permuteTables.colour[k]), s[k + 1]);
            __m512i eLow = opaqueE, eHigh = opaqueE;
            if (!opaque) {
                eLow = _mm512_maskz_permutex2var_epi8(highByteOfEachLane, e[k], _mm512_load_si512(permuteTables.eLow[k]),
                                                      e[k + 1]);
                eHigh = _mm512_maskz_permutex2var_epi8(highByteOfEachLane, e[k],
                                                       _mm512_load_si512(permuteTables.eHigh[k]), e[k + 1]);
            }
            _mm512_storeu_si512(d + 64 * k, blendBytes(c, bytes, eLow, eHigh));
        }
    }
    blendRowAvx2(source + i, destination + 3 * i, count - i, alpha);
}

bool avx512BlendAvailable() {
    return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("avx2");
}

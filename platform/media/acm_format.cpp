/*
 * Maps a wave format record to a libavcodec decoder and computes how many PCM frames its bytes can
 * give. describeSource checks the common fields, then lets describeFrames handle the MPEG tags and
 * describeBlocks the rest. The SourceCoding it returns is what mostFramesFrom calculates with, so
 * the block and frame sizes in it must never be zero: they are used as divisors. validPcm and
 * decoderAvailable work on their own, and no state is kept between calls.
 */
#include "media/acm_format.h"

#include <cstring>

#include "media/ffmpeg.h"

namespace platform::detail {

namespace {

constexpr DWORD highestRate = 384000;
constexpr WORD mostChannels = 8;
constexpr WORD mpegLayer1 = 1;  // fwHeadLayer of an MPEG-1 wave format
// The layer field directly follows the 18 bytes of WAVEFORMATEX.
constexpr size_t headLayerOffset = 18;
// A GSM 6.10 wave block packs two frames of 160 samples.
constexpr DWORD gsmBlockBytes = 65;
constexpr DWORD gsmBlockFrames = 320;

WORD readWord(const uint8_t* at) { return static_cast<WORD>(at[0] | (at[1] << 8)); }

// An unsupported depth gives AV_CODEC_ID_NONE, which describeBlocks turns into a refusal at its
// end. Tags other than PCM are taken as float.
AVCodecID pcmDecoder(WORD tag, WORD bits) {
    if (tag == WAVE_FORMAT_PCM) {
        switch (bits) {
        case 8: return AV_CODEC_ID_PCM_U8;
        case 16: return AV_CODEC_ID_PCM_S16LE;
        case 24: return AV_CODEC_ID_PCM_S24LE;
        case 32: return AV_CODEC_ID_PCM_S32LE;
        }
        return AV_CODEC_ID_NONE;
    }
    if (bits == 32) return AV_CODEC_ID_PCM_F32LE;
    if (bits == 64) return AV_CODEC_ID_PCM_F64LE;
    return AV_CODEC_ID_NONE;
}

// Block codings: the block and the frames it gives.
bool describeBlocks(const WAVEFORMATEX& wave, SourceCoding& coding) {
    const DWORD align = wave.nBlockAlign;
    const DWORD channels = wave.nChannels;
    switch (wave.wFormatTag) {
    case WAVE_FORMAT_PCM:
    case WAVE_FORMAT_IEEE_FLOAT:
        coding.codecId = pcmDecoder(wave.wFormatTag, wave.wBitsPerSample);
        // One block must be exactly one PCM frame, for example 4 bytes for 16-bit stereo;
        // framesPerBlock = 1 depends on it.
        if (align != channels * wave.wBitsPerSample / 8) return false;
        coding.framesPerBlock = 1;
        break;
    case WAVE_FORMAT_ALAW:
    case WAVE_FORMAT_MULAW:
        coding.codecId = wave.wFormatTag == WAVE_FORMAT_ALAW ? AV_CODEC_ID_PCM_ALAW : AV_CODEC_ID_PCM_MULAW;
        if (align != channels) return false;
        coding.framesPerBlock = 1;
        break;
    case WAVE_FORMAT_IMA_ADPCM:
        coding.codecId = AV_CODEC_ID_ADPCM_IMA_WAV;
        // Each channel has a 4-byte header that carries one sample, followed by two samples per
        // byte. A 1024-byte stereo block gives (1024 - 8) * 2 / 2 + 1 = 1017 frames. The size
        // check also keeps the unsigned subtraction from wrapping.
        if (wave.wBitsPerSample != 4 || align <= 4 * channels) return false;
        coding.framesPerBlock = (align - 4 * channels) * 2 / channels + 1;
        break;
    case WAVE_FORMAT_ADPCM:
        coding.codecId = AV_CODEC_ID_ADPCM_MS;
        // Here the header takes 7 bytes per channel and carries two samples: a 1024-byte mono
        // block gives 1017 * 2 + 2 = 2036 frames.
        if (align <= 7 * channels) return false;
        coding.framesPerBlock = (align - 7 * channels) * 2 / channels + 2;
        break;
    case WAVE_FORMAT_GSM610:
        coding.codecId = AV_CODEC_ID_GSM_MS;
        if (align != gsmBlockBytes || channels != 1) return false;
        coding.framesPerBlock = gsmBlockFrames;
        break;
    default: return false;
    }
    coding.blockAlign = align;
    return coding.codecId != AV_CODEC_ID_NONE && align > 0;
}

// MPEG codings: frames found by a parser. The smallest frame is the one of
// the lowest bit rate the rate allows (32 kbit/s for MPEG-1, 8 for MPEG-2
// and 2.5), so no stretch of bytes holds more frames than this allows.
bool describeFrames(const WAVEFORMATEX& wave, const std::vector<uint8_t>& record, SourceCoding& coding) {
    const bool mpeg1 = wave.nSamplesPerSec >= 32000;
    bool layer1 = false;
    if (wave.wFormatTag == WAVE_FORMAT_MPEG) {
        // The size test comes first so that the read stays inside the record. A record too short
        // to name its layer is taken as Layer II.
        layer1 = record.size() >= headLayerOffset + 2 && readWord(record.data() + headLayerOffset) == mpegLayer1;
        coding.codecId = layer1 ? AV_CODEC_ID_MP1 : AV_CODEC_ID_MP2;
    } else {
        coding.codecId = AV_CODEC_ID_MP3;
    }
    coding.framed = true;
    if (layer1) coding.samplesPerFrame = 384;
    else coding.samplesPerFrame = (wave.wFormatTag == WAVE_FORMAT_MPEGLAYER3 && !mpeg1) ? 576 : 1152;
    const uint64_t lowestBitRate = mpeg1 ? 32000 : 8000;
    // At 44100 Hz with 1152 samples this is 1152 * 32000 / 8 / 44100 = 104 bytes. Rounding down is
    // the careful direction, since smaller frames mean a higher frame count.
    const uint64_t frameBytes = coding.samplesPerFrame * lowestBitRate / 8 / wave.nSamplesPerSec;
    // A frame is at least its 4-byte header, and the floor keeps the divisor in mostFramesFrom
    // above zero.
    coding.minFrameBytes = static_cast<DWORD>(frameBytes > 4 ? frameBytes : 4);
    return true;
}

}  // namespace

// Works on a copy of the record, so the caller's pointer needs no alignment. A 16-byte record
// leaves cbSize at zero in wave.
std::optional<SourceCoding> describeSource(const WAVEFORMATEX* format, DWORD formatBytes) {
    constexpr DWORD bareRecord = 16;  // PCM may come without cbSize
    if (!format || formatBytes < bareRecord) return std::nullopt;
    std::vector<uint8_t> record(formatBytes);
    std::memcpy(record.data(), format, formatBytes);
    WAVEFORMATEX wave{};
    std::memcpy(&wave, record.data(), formatBytes < sizeof wave ? formatBytes : sizeof wave);
    // A zero rate or channel count must not get through, because both are divided by later.
    if (wave.nChannels == 0 || wave.nChannels > mostChannels || wave.nSamplesPerSec == 0 ||
        wave.nSamplesPerSec > highestRate)
        return std::nullopt;

    SourceCoding coding;
    coding.rate = wave.nSamplesPerSec;
    coding.channels = wave.nChannels;
    coding.bitsPerSample = wave.wBitsPerSample;
    coding.bytesPerSecond = wave.nAvgBytesPerSec;
    const bool described = (wave.wFormatTag == WAVE_FORMAT_MPEG || wave.wFormatTag == WAVE_FORMAT_MPEGLAYER3)
                               ? describeFrames(wave, record, coding)
                               : describeBlocks(wave, coding);
    if (!described) return std::nullopt;
    if (!avcodec_find_decoder(static_cast<AVCodecID>(coding.codecId))) return std::nullopt;
    if (formatBytes > sizeof wave) {
        // cbSize comes from the record itself, so it is limited to the bytes really given: a
        // 30-byte record claiming 32 extra bytes yields 12.
        const size_t extraBytes = std::min<size_t>(wave.cbSize, formatBytes - sizeof wave);
        coding.extra.assign(record.begin() + sizeof wave, record.begin() + sizeof wave + extraBytes);
    }
    return coding;
}

// The exact block size matters because the converter sizes its output by nBlockAlign.
bool validPcm(const WAVEFORMATEX* format) {
    if (!format || format->wFormatTag != WAVE_FORMAT_PCM) return false;
    if (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) return false;
    if (format->nChannels == 0 || format->nChannels > mostChannels) return false;
    if (format->nSamplesPerSec == 0 || format->nSamplesPerSec > highestRate) return false;
    return format->nBlockAlign == format->nChannels * format->wBitsPerSample / 8;
}

// Asks for one representative decoder per tag, so describeSource may still refuse a particular
// format of a tag reported here, for example over its block size.
bool decoderAvailable(WORD tag) {
    switch (tag) {
    case WAVE_FORMAT_PCM: return avcodec_find_decoder(AV_CODEC_ID_PCM_S16LE) != nullptr;
    case WAVE_FORMAT_ADPCM: return avcodec_find_decoder(AV_CODEC_ID_ADPCM_MS) != nullptr;
    case WAVE_FORMAT_IEEE_FLOAT: return avcodec_find_decoder(AV_CODEC_ID_PCM_F32LE) != nullptr;
    case WAVE_FORMAT_ALAW: return avcodec_find_decoder(AV_CODEC_ID_PCM_ALAW) != nullptr;
    case WAVE_FORMAT_MULAW: return avcodec_find_decoder(AV_CODEC_ID_PCM_MULAW) != nullptr;
    case WAVE_FORMAT_IMA_ADPCM: return avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_WAV) != nullptr;
    case WAVE_FORMAT_GSM610: return avcodec_find_decoder(AV_CODEC_ID_GSM_MS) != nullptr;
    case WAVE_FORMAT_MPEG: return avcodec_find_decoder(AV_CODEC_ID_MP2) != nullptr;
    case WAVE_FORMAT_MPEGLAYER3: return avcodec_find_decoder(AV_CODEC_ID_MP3) != nullptr;
    }
    return false;
}

uint64_t mostFramesFrom(const SourceCoding& coding, uint64_t sourceBytes) {
    if (coding.framed) {
        // Whole frames in the bytes, one the parser held back from before,
        // and one the decoder may still hold.
        return (sourceBytes / coding.minFrameBytes + 2) * coding.samplesPerFrame;
    }
    // Rounds up to whole blocks and adds one for a block carried over. For 100 bytes of GSM that
    // is 2 + 1 = 3 blocks, or 960 frames.
    const uint64_t blocks = (sourceBytes + coding.blockAlign - 1) / coding.blockAlign + 1;
    return blocks * coding.framesPerBlock;
}

}  // namespace platform::detail

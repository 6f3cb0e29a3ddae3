#include "sound/sound_decoder.h"

#include "shell/media_track.h"

#include <cstdlib>
#include <cstring>

SoundDecoder soundDecoder;

namespace {

constexpr LONG streamInfoSize = 140;
constexpr uint32_t sourceChunkBytes = 0x8000;
constexpr DWORD halfRate = 22050;

struct WaveFormatRow {
    DWORD capability;
    DWORD samplesPerSec;
    WORD channels;
    WORD bitsPerSample;
};

constexpr WaveFormatRow waveFormatTable[] = {
    {WAVE_FORMAT_1M08, 11025, 1, 8},  {WAVE_FORMAT_1S08, 11025, 2, 8},  {WAVE_FORMAT_1M16, 11025, 1, 16},
    {WAVE_FORMAT_1S16, 11025, 2, 16}, {WAVE_FORMAT_2M08, 22050, 1, 8},  {WAVE_FORMAT_2S08, 22050, 2, 8},
    {WAVE_FORMAT_2M16, 22050, 1, 16}, {WAVE_FORMAT_2S16, 22050, 2, 16}, {WAVE_FORMAT_4M08, 44100, 1, 8},
    {WAVE_FORMAT_4S08, 44100, 2, 8},  {WAVE_FORMAT_4M16, 44100, 1, 16}, {WAVE_FORMAT_4S16, 44100, 2, 16},
};

// The format, whose size the stream reports first.
HRESULT readSourceFormat() {
    LONG size = 0;
    if (AVIStreamReadFormat(soundDecoder.soundStream, 0, nullptr, &size) != 0) return E_FAIL;
    soundDecoder.sourceFormatSize = size;
    // A plain PCM format is stored in 16 bytes, without cbSize: the block is
    // at least a whole WAVEFORMATEX, zero beyond what the stream gave, so that
    // whoever reads the format as a WAVEFORMATEX finds cbSize 0.
    size_t blockSize = size_t(size) > sizeof(WAVEFORMATEX) ? size_t(size) : sizeof(WAVEFORMATEX);
    soundDecoder.sourceFormat = static_cast<WAVEFORMATEX*>(std::calloc(1, blockSize));
    if (!soundDecoder.sourceFormat) return E_OUTOFMEMORY;
    if (AVIStreamReadFormat(soundDecoder.soundStream, 0, soundDecoder.sourceFormat, &size) != 0) return E_FAIL;
    return S_OK;
}

// Every sample of the stream, in one block.
HRESULT readSoundData() {
    LONG bytes = 0;
    // With a null buffer the call only reports how many bytes the range takes; the second read
    // fills a block of that size.
    if (AVIStreamRead(soundDecoder.soundStream, soundDecoder.soundStart, soundDecoder.soundLength, nullptr, 0, &bytes,
                      nullptr) != 0)
        return E_FAIL;
    soundDecoder.soundDataSize = uint32_t(bytes);
    // At least one byte is requested, since malloc(0) may return null and would pass for a lack of
    // memory.
    soundDecoder.soundData = static_cast<BYTE*>(std::malloc(bytes > 0 ? size_t(bytes) : 1));
    if (!soundDecoder.soundData) return E_OUTOFMEMORY;
    if (AVIStreamRead(soundDecoder.soundStream, soundDecoder.soundStart, soundDecoder.soundLength,
                      soundDecoder.soundData, LONG(soundDecoder.soundDataSize), nullptr, nullptr) != 0)
        return E_FAIL;
    return S_OK;
}

}  // namespace

// A failure returns at once and leaves what was already acquired in soundDecoder, where
// releaseSoundStream and freeSoundData can find it.
HRESULT openSoundStream(MediaTrack* track) {
    if (AVIFileGetStream(track->file, &soundDecoder.soundStream, streamtypeAUDIO, 0) != 0) return E_FAIL;
    HRESULT result = readSourceFormat();
    if (result != S_OK) return result;

    // Start and length count samples, not bytes; together they give readSoundData its range, so
    // they must be set before it runs.
    soundDecoder.soundStart = AVIStreamStart(soundDecoder.soundStream);
    soundDecoder.soundLength = AVIStreamLength(soundDecoder.soundStream);
    if (soundDecoder.soundLength == 0) return E_FAIL;
    if (AVIStreamInfoA(soundDecoder.soundStream, &soundDecoder.soundInfo, streamInfoSize) != 0) return E_FAIL;
    return readSoundData();
}

// Conversion reads from memory only, so the stream can go while soundData is still in use. The
// cleared pointer makes a repeated call do nothing.
void releaseSoundStream() {
    if (!soundDecoder.soundStream) return;
    AVIStreamRelease(soundDecoder.soundStream);
    soundDecoder.soundStream = nullptr;
}

void freeSoundData() {
    std::free(soundDecoder.sourceFormat);
    soundDecoder.sourceFormat = nullptr;
    std::free(soundDecoder.soundData);
    soundDecoder.soundData = nullptr;
}

// Looks up rate, channels and sample size by capability flag and derives the rest.
// WAVE_FORMAT_2S16 gives 22050 Hz, 2 channels and 16 bits, so a block is 2 * 16 / 8 = 4 bytes and
// a second 88200 bytes. A flag outside the table leaves the three looked-up fields as the caller
// had them.
WAVEFORMATEX* fillWaveFormat(WAVEFORMATEX* format, DWORD capability) {
    format->wFormatTag = WAVE_FORMAT_PCM;
    for (const WaveFormatRow& row : waveFormatTable) {
        if (row.capability != capability) continue;
        format->nChannels = row.channels;
        format->nSamplesPerSec = row.samplesPerSec;
        format->wBitsPerSample = row.bitsPerSample;
    }
    format->nBlockAlign = static_cast<WORD>(format->nChannels * format->wBitsPerSample / 8);
    format->nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
    return format;
}

namespace {

// The two ACM questions that tell whether an installed codec knows the source.
HRESULT askFormatDetails() {
    SoundDecoder& d = soundDecoder;
    d.formatTagDetails = {};
    d.formatTagDetails.cbStruct = sizeof d.formatTagDetails;
    d.formatTagDetails.dwFormatTag = d.sourceFormat->wFormatTag;
    if (acmFormatTagDetailsA(nullptr, &d.formatTagDetails, ACM_FORMATTAGDETAILSF_FORMATTAG) != 0) return E_FAIL;
    d.formatDetails = {};
    d.formatDetails.cbStruct = sizeof d.formatDetails;
    d.formatDetails.pwfx = d.sourceFormat;
    d.formatDetails.cbwfx = DWORD(d.sourceFormatSize);
    d.formatDetails.dwFormatTag = d.sourceFormat->wFormatTag;
    if (acmFormatDetailsA(nullptr, &d.formatDetails, ACM_FORMATDETAILSF_FORMAT) != 0) return E_FAIL;
    return S_OK;
}

}  // namespace

HRESULT prepareConversion() {
    SoundDecoder& d = soundDecoder;
    if (!d.sourceFormat) return E_FAIL;
    if (FAILED(askFormatDetails())) return E_FAIL;
    d.pcmFormat = {};
    fillWaveFormat(&d.pcmFormat, d.sourceFormat->nSamplesPerSec == halfRate ? WAVE_FORMAT_2S16 : WAVE_FORMAT_4S16);
    if (acmStreamOpen(&d.acmStream, nullptr, d.sourceFormat, &d.pcmFormat, nullptr, 0, 0,
                      ACM_STREAMOPENF_NONREALTIME) != 0)
        return E_FAIL;
    d.convertHeader = {};
    d.convertHeader.cbStruct = sizeof d.convertHeader;
    d.sourceChunkSize = sourceChunkBytes;
    d.convertedChunkSize = sourceChunkBytes;
    DWORD converted = d.convertedChunkSize;
    if (acmStreamSize(d.acmStream, sourceChunkBytes, &converted, ACM_STREAMSIZEF_SOURCE) == 0)
        d.convertedChunkSize = converted;
    // The buffers last until the program ends; a second preparation reuses
    // them when they are large enough.
    if (!d.sourceBuffer) d.sourceBuffer = static_cast<BYTE*>(std::malloc(d.sourceChunkSize));
    if (!d.sourceBuffer) return E_OUTOFMEMORY;
    std::free(d.convertedBuffer);
    d.convertedBuffer = static_cast<BYTE*>(std::malloc(d.convertedChunkSize));
    if (!d.convertedBuffer) return E_OUTOFMEMORY;
    std::free(d.passBuffer);
    d.passBuffer = static_cast<BYTE*>(std::malloc(d.convertedChunkSize / 2 + 1));
    if (!d.passBuffer) return E_OUTOFMEMORY;
    d.convertHeader.pbSrc = d.sourceBuffer;
    d.convertHeader.cbSrcLength = d.sourceChunkSize;
    d.convertHeader.pbDst = d.convertedBuffer;
    d.convertHeader.cbDstLength = d.convertedChunkSize;
    if (acmStreamPrepareHeader(d.acmStream, &d.convertHeader, 0) != 0) return E_FAIL;
    d.readPosition = 0;
    d.passPcmBytes = 0;
    d.givesNoPcm = false;
    d.firstPassEnded = false;
    d.loopChunkBytes = 0;
    return S_OK;
}

// With 81920 bytes of data, fully consumed in 32768-byte chunks, position 0 gets START, 32768 gets
// neither START nor END, and 65536 gets END as only 16384 bytes are left. Data that fits one chunk
// gets both at once.
DWORD nextChunkFlags() {
    const SoundDecoder& d = soundDecoder;
    DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN;
    if (d.readPosition == 0) flags |= ACM_STREAMCONVERTF_START;
    if (d.sourceChunkSize >= d.soundDataSize - d.readPosition) flags |= ACM_STREAMCONVERTF_END;
    return flags;
}

HRESULT convertNextChunk() {
    SoundDecoder& d = soundDecoder;
    if (d.givesNoPcm) return E_FAIL;
    if (d.loopChunkBytes) {
        d.convertHeader.cbSrcLengthUsed = 0;
        d.convertHeader.cbDstLengthUsed = d.loopChunkBytes;
        return S_OK;
    }
    const DWORD flags = nextChunkFlags();
    const uint32_t left = d.soundDataSize - d.readPosition;
    d.convertHeader.cbSrcLength = (flags & ACM_STREAMCONVERTF_END) ? left : d.sourceChunkSize;
    std::memcpy(d.sourceBuffer, d.soundData + d.readPosition, d.convertHeader.cbSrcLength);
    return acmStreamConvert(d.acmStream, &d.convertHeader, flags) == 0 ? S_OK : E_FAIL;
}

namespace {

// The most PCM a first pass may give to be looped: two copies fit a chunk.
uint32_t shortPassBytes() { return soundDecoder.convertedChunkSize / 2; }

// The first pass's PCM, as long as it is short.
void keepFirstPass() {
    SoundDecoder& d = soundDecoder;
    const uint32_t given = d.convertHeader.cbDstLengthUsed;
    if (d.firstPassEnded || d.passPcmBytes > shortPassBytes() || given > shortPassBytes() - d.passPcmBytes) return;
    std::memcpy(d.passBuffer + d.passPcmBytes, d.convertedBuffer, given);
}

// A first pass of at most half a converted chunk fills convertedBuffer with
// as many whole copies of it as fit, the loop the track plays from then on.
// A longer pass costs less than two conversions per chunk played, as a
// track of many chunks does, and is converted as it is played.
void loopFirstPass() {
    SoundDecoder& d = soundDecoder;
    const uint32_t pass = d.passPcmBytes;
    if (d.firstPassEnded || pass == 0 || pass > shortPassBytes()) return;
    for (uint32_t at = 0; at + pass <= d.convertedChunkSize; at += pass)
        std::memcpy(d.convertedBuffer + at, d.passBuffer, pass);
    d.loopChunkBytes = d.convertedChunkSize / pass * pass;
}

}  // namespace

void advanceReadPosition() {
    SoundDecoder& d = soundDecoder;
    if (d.loopChunkBytes) return;
    const uint32_t used = d.convertHeader.cbSrcLengthUsed;
    d.readPosition += used;
    keepFirstPass();
    d.passPcmBytes += d.convertHeader.cbDstLengthUsed;
    // A conversion that took nothing (a last block too short to take) must
    // not bring the same bytes back for ever: the data starts again.
    if (used != 0 && d.readPosition < d.soundDataSize) return;
    d.readPosition = 0;
    // Each pass starts the codec afresh, so one that gave nothing would be
    // followed by others that give nothing, converted without end; a short
    // one would be converted again for every few bytes played.
    if (d.passPcmBytes == 0) d.givesNoPcm = true;
    loopFirstPass();
    d.firstPassEnded = true;
    d.passPcmBytes = 0;
}

// The header is unprepared while its stream is still open, as ACM requires. The buffers stay
// allocated, and a call without an open stream does nothing.
void closeConversion() {
    SoundDecoder& d = soundDecoder;
    if (!d.acmStream) return;
    acmStreamUnprepareHeader(d.acmStream, &d.convertHeader, 0);
    acmStreamClose(d.acmStream, 0);
    d.acmStream = nullptr;
}

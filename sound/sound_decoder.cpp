#include "sound/sound_decoder.h"

#include "shell/media_track.h"

#include <cstdlib>

SoundDecoder soundDecoder;

namespace {

constexpr LONG streamInfoSize = 140;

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
    if (AVIStreamRead(soundDecoder.soundStream, soundDecoder.soundStart, soundDecoder.soundLength, nullptr, 0, &bytes,
                      nullptr) != 0)
        return E_FAIL;
    soundDecoder.soundDataSize = uint32_t(bytes);
    soundDecoder.soundData = static_cast<BYTE*>(std::malloc(bytes > 0 ? size_t(bytes) : 1));
    if (!soundDecoder.soundData) return E_OUTOFMEMORY;
    if (AVIStreamRead(soundDecoder.soundStream, soundDecoder.soundStart, soundDecoder.soundLength,
                      soundDecoder.soundData, LONG(soundDecoder.soundDataSize), nullptr, nullptr) != 0)
        return E_FAIL;
    return S_OK;
}

}  // namespace

HRESULT openSoundStream(MediaTrack* track) {
    if (AVIFileGetStream(track->file, &soundDecoder.soundStream, streamtypeAUDIO, 0) != 0) return E_FAIL;
    HRESULT result = readSourceFormat();
    if (result != S_OK) return result;

    soundDecoder.soundStart = AVIStreamStart(soundDecoder.soundStream);
    soundDecoder.soundLength = AVIStreamLength(soundDecoder.soundStream);
    if (soundDecoder.soundLength == 0) return E_FAIL;
    if (AVIStreamInfoA(soundDecoder.soundStream, &soundDecoder.soundInfo, streamInfoSize) != 0) return E_FAIL;
    return readSoundData();
}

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

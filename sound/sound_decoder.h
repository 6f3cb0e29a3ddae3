// The sound track's decoding state: the sound stream, its format and the
// whole compressed data, read once when the sound track opens, and the ACM
// conversion that turns it, chunk by chunk, into 16-bit stereo PCM for the
// streaming thread.
#pragma once

#include <windows.h>
#include <win/msacm.h>

#include <cstdint>

struct MediaTrack;

struct SoundDecoder {
    PAVISTREAM soundStream;     // the sound track's first audio stream
    int32_t sourceFormatSize;   // bytes of the stream's format
    WAVEFORMATEX* sourceFormat; // owned block: the format and its extra bytes (at least a whole WAVEFORMATEX)
    int32_t soundStart;         // first sample
    int32_t soundLength;        // samples
    AVISTREAMINFOA soundInfo;   // read as a test that the stream is usable
    uint32_t soundDataSize;     // bytes of all the samples
    BYTE* soundData;            // owned block of soundDataSize bytes
    ACMFORMATTAGDETAILSA formatTagDetails;  // asked of ACM as a test
    ACMFORMATDETAILSA formatDetails;        // likewise; pwfx is sourceFormat
    WAVEFORMATEX pcmFormat;                 // converted to; both sound buffers' format
    HACMSTREAM acmStream;                   // null when closed
    ACMSTREAMHEADER convertHeader;          // prepared once, used for every chunk
    uint32_t sourceChunkSize;               // most compressed bytes of one conversion
    uint32_t convertedChunkSize;            // PCM bytes ACM gives at most for one source chunk
    BYTE* sourceBuffer;                     // sourceChunkSize bytes, kept until the program ends
    BYTE* convertedBuffer;                  // convertedChunkSize bytes, likewise
    uint32_t readPosition;                  // where in soundData the next conversion starts
    uint32_t passPcmBytes;                  // PCM the current pass over soundData has given so far
    bool givesNoPcm;                        // a whole pass gave none: nothing is converted any more
    BYTE* passBuffer;                       // half convertedChunkSize: the first pass's PCM while it fits
    bool firstPassEnded;
    uint32_t loopChunkBytes;                // not 0: a short first pass, repeated whole in convertedBuffer
                                            // up to this size; nothing is converted any more
};

// The program's one SoundDecoder; starts zeroed.
extern SoundDecoder soundDecoder;

// openSoundTrack's share, after AVIFileInit and AVIFileOpenA: finds the
// audio stream and reads its format and all its data into soundDecoder.
// E_FAIL for a missing or empty stream or a failed read, E_OUTOFMEMORY when a
// block cannot be allocated; what was acquired stays for closeSoundTrack.
HRESULT openSoundStream(MediaTrack* track);

// closeSoundTrack's share: the stream, then (after the track's file) the two
// blocks. Each only when set, cleared afterwards.
void releaseSoundStream();
void freeSoundData();

// Fills a PCM record from one wave-out capability bit (WAVE_FORMAT_1M08 ...
// WAVE_FORMAT_4S16); any other value keeps the rate, channels and bits.
// Sets the tag and the two derived sizes; cbSize is not touched.
WAVEFORMATEX* fillWaveFormat(WAVEFORMATEX* format, DWORD capability);

// Opens the ACM conversion of sourceFormat to 16-bit stereo (22050 Hz for a
// 22050 Hz source, 44100 Hz otherwise), prepares the one header and starts
// at the first pass.
// E_FAIL when no codec takes the format, E_OUTOFMEMORY for the buffers.
HRESULT prepareConversion();
// The conversion flags of the next chunk: BLOCKALIGN, START at the start of
// the data, END when the rest of the data fits one source chunk.
DWORD nextChunkFlags();
// Converts the next piece of soundData into convertedBuffer; E_FAIL when
// ACM fails, and without converting once a whole pass over the data has
// given no PCM (a zeroed track, data shorter than one block): the same
// bytes would give none again, so the streaming thread ends as after a
// failed conversion. convertHeader's cbDstLengthUsed and cbSrcLengthUsed
// tell the bytes given and taken. Each pass starts the codec afresh and
// gives the same PCM, so once a first pass has given at most half a
// converted chunk (a track of a few samples), convertedBuffer holds that
// PCM repeated and is given again, without converting: a short track costs
// nothing more per chunk played, not a conversion per few bytes.
HRESULT convertNextChunk();
// Moves readPosition past the bytes taken, back to the start of the data at
// its end or when a conversion took nothing (a partial last block); a pass
// that ends so without PCM sets givesNoPcm, a first pass of at most half a
// converted chunk sets loopChunkBytes.
void advanceReadPosition();
// Closes the conversion; the two buffers stay.
void closeConversion();

// The Audio Compression Manager calls: format details from the installed
// codec table, conversion streams over AcmConverter.
#include <cstdio>
#include <thread>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "media/acm_codecs.h"
#include "media/acm_converter.h"
#include "win/msacm.h"

using platform::AcmCodecs;
using platform::detail::AcmConverter;

namespace {

// These sizes are the least cbStruct a caller must state before the rest of its record is used.
constexpr DWORD tagDetailsSize = sizeof(ACMFORMATTAGDETAILSA);
constexpr DWORD formatDetailsSize = sizeof(ACMFORMATDETAILSA);
constexpr DWORD streamHeaderSize = sizeof(ACMSTREAMHEADER);
constexpr DWORD standardFormats = 1;
constexpr size_t preparedSource = 0;  // dwReservedDriver slots of a prepared header
constexpr size_t preparedDestination = 1;

struct AcmStream {
    std::unique_ptr<AcmConverter> converter;
    // Raised by acmStreamPrepareHeader and lowered by acmStreamUnprepareHeader; acmStreamClose
    // refuses while it is above zero.
    int busy = 0;  // headers prepared on it
};

// The open streams of one machine. The lock covers the map and the next handle value, not the
// conversions, so a long conversion does not hold up calls on other streams.
class AcmStreams : public platform::MachineService {
public:
    std::mutex lock;
    std::map<HACMSTREAM, std::shared_ptr<AcmStream>> open;
    // Handles count up in steps of 4, 0x1000 then 0x1004, and closing a stream does not free its
    // value for reuse. A stale handle is therefore not mistaken for a newer stream.
    uintptr_t next = 0x1000;
};

AcmStreams& streams() { return platform::machine().service<AcmStreams>(); }
AcmCodecs& codecs() { return platform::machine().service<AcmCodecs>(); }

// Returns a shared reference, so a stream that is closed meanwhile stays alive until the call
// using it is done. An unknown handle gives null.
std::shared_ptr<AcmStream> streamBehind(HACMSTREAM handle) {
    AcmStreams& table = streams();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.open.find(handle);
    return found == table.open.end() ? nullptr : found->second;
}

void fillTagDetails(const platform::AcmCodec& codec, DWORD index, ACMFORMATTAGDETAILSA* details) {
    details->dwFormatTagIndex = index;
    details->dwFormatTag = codec.tag;
    details->cbFormatSize = codec.largestFormat;
    details->fdwSupport = codec.tag == WAVE_FORMAT_PCM ? ACMDRIVERDETAILS_SUPPORTF_CONVERTER
                                                       : ACMDRIVERDETAILS_SUPPORTF_CODEC;
    details->cStandardFormats = standardFormats;
    // Cuts a name that is too long for the field and still terminates it.
    std::snprintf(details->szFormatTag, sizeof details->szFormatTag, "%s", codec.name.c_str());
}

// The index of the tag in the table, to report with its details.
DWORD indexOf(WORD tag) {
    // For a tag that is not in the table the loop stops at the first empty place and returns the
    // table's size.
    for (DWORD i = 0;; ++i) {
        auto codec = codecs().at(i);
        if (!codec || codec->tag == tag) return i;
    }
}

bool validHeader(const ACMSTREAMHEADER* header) { return header && header->cbStruct >= streamHeaderSize; }

}  // namespace

// Looks a codec up by tag or by index and fills in the same details either way. No driver handles
// are given out here, so anything but a null driver is refused.
MMRESULT WINAPI acmFormatTagDetailsA(HACMDRIVER driver, LPACMFORMATTAGDETAILSA details, DWORD flags) {
    if (!details || details->cbStruct < tagDetailsSize) return MMSYSERR_INVALPARAM;
    if (driver) return MMSYSERR_INVALHANDLE;
    std::optional<platform::AcmCodec> codec;
    switch (flags) {
    case ACM_FORMATTAGDETAILSF_FORMATTAG:
        codec = codecs().find(static_cast<WORD>(details->dwFormatTag));
        break;
    case ACM_FORMATTAGDETAILSF_INDEX:
        codec = codecs().at(details->dwFormatTagIndex);
        break;
    default: return MMSYSERR_INVALFLAG;
    }
    // Also tells a caller that counts the index upward that it has passed the last codec.
    if (!codec) return ACMERR_NOTPOSSIBLE;
    fillTagDetails(*codec, indexOf(codec->tag), details);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI acmFormatDetailsA(HACMDRIVER driver, LPACMFORMATDETAILSA details, DWORD flags) {
    if (!details || details->cbStruct < formatDetailsSize) return MMSYSERR_INVALPARAM;
    if (driver) return MMSYSERR_INVALHANDLE;
    // Only the check of a format the caller already has is supported, not listing formats by
    // index.
    if (flags != ACM_FORMATDETAILSF_FORMAT) return MMSYSERR_NOTSUPPORTED;
    const WAVEFORMATEX* format = details->pwfx;
    // 16 bytes is the PCM record without its cbSize field, the shortest form accepted.
    if (!format || details->cbwfx < 16) return MMSYSERR_INVALPARAM;
    if (format->wFormatTag != details->dwFormatTag) return MMSYSERR_INVALPARAM;
    if (!codecs().find(format->wFormatTag)) return ACMERR_NOTPOSSIBLE;
    if (!platform::detail::describeSource(format, details->cbwfx)) return ACMERR_NOTPOSSIBLE;
    details->dwFormatIndex = 0;
    details->fdwSupport = format->wFormatTag == WAVE_FORMAT_PCM ? ACMDRIVERDETAILS_SUPPORTF_CONVERTER
                                                               : ACMDRIVERDETAILS_SUPPORTF_CODEC;
    // A mono format of 22050 Hz and 16 bits becomes "22050 Hz, 16 Bit, Mono".
    std::snprintf(details->szFormat, sizeof details->szFormat, "%u Hz, %u Bit, %s",
                  static_cast<unsigned>(format->nSamplesPerSec), static_cast<unsigned>(format->wBitsPerSample),
                  format->nChannels == 1 ? "Mono" : "Stereo");
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI acmStreamOpen(LPHACMSTREAM stream, HACMDRIVER driver, LPWAVEFORMATEX source,
                              LPWAVEFORMATEX destination, LPWAVEFILTER filter, DWORD_PTR callback, DWORD_PTR,
                              DWORD flags) {
    const bool query = (flags & ACM_STREAMOPENF_QUERY) != 0;
    // Cleared before any check, so every failure leaves the caller with a null handle. A query may
    // pass no handle pointer at all, since it opens nothing.
    if (stream) *stream = nullptr;
    if ((!stream && !query) || !source || !destination) return MMSYSERR_INVALPARAM;
    if (driver) return MMSYSERR_INVALHANDLE;
    if (filter) return ACMERR_NOTPOSSIBLE;
    // Each conversion finishes within its acmStreamConvert call, so there is no later moment at
    // which to notify anyone.
    if ((flags & ACM_STREAMOPENF_ASYNC) || callback) return MMSYSERR_NOTSUPPORTED;
    if (!codecs().find(source->wFormatTag)) return ACMERR_NOTPOSSIBLE;
    // A PCM record may be the 16-byte one; any other carries cbSize.
    const DWORD sourceBytes = source->wFormatTag == WAVE_FORMAT_PCM ? 16 : sizeof(WAVEFORMATEX) + source->cbSize;
    auto coding = platform::detail::describeSource(source, sourceBytes);
    if (!coding || !platform::detail::validPcm(destination)) return ACMERR_NOTPOSSIBLE;
    auto converter = std::make_unique<AcmConverter>();
    if (!converter->open(*coding, *destination)) return ACMERR_NOTPOSSIBLE;
    // A query goes as far as opening a real converter, so its answer is the one a true open would
    // give; the converter is then dropped without entering the table.
    if (query) return MMSYSERR_NOERROR;

    AcmStreams& table = streams();
    std::lock_guard<std::mutex> guard(table.lock);
    auto handle = reinterpret_cast<HACMSTREAM>(table.next);
    table.next += 4;
    auto entry = std::make_shared<AcmStream>();
    entry->converter = std::move(converter);
    table.open.emplace(handle, std::move(entry));
    *stream = handle;
    return MMSYSERR_NOERROR;
}

// Answers in both directions. With the source flag inputBytes is a source length and the result a
// bound for the destination; with the destination flag it is a destination length and the result
// the source length for it.
MMRESULT WINAPI acmStreamSize(HACMSTREAM handle, DWORD inputBytes, LPDWORD outputBytes, DWORD flags) {
    auto stream = streamBehind(handle);
    if (!stream) return MMSYSERR_INVALHANDLE;
    if (!outputBytes) return MMSYSERR_INVALPARAM;
    uint64_t size = 0;
    switch (flags) {
    case ACM_STREAMSIZEF_SOURCE: size = stream->converter->destinationBound(inputBytes); break;
    case ACM_STREAMSIZEF_DESTINATION: size = stream->converter->sourceFor(inputBytes); break;
    default: return MMSYSERR_INVALFLAG;
    }
    // Zero means that no useful size exists, and a size beyond 32 bits would be cut short in the
    // DWORD result.
    if (size == 0 || size > UINT32_MAX) return ACMERR_NOTPOSSIBLE;
    *outputBytes = static_cast<DWORD>(size);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI acmStreamPrepareHeader(HACMSTREAM handle, LPACMSTREAMHEADER header, DWORD) {
    auto stream = streamBehind(handle);
    if (!stream) return MMSYSERR_INVALHANDLE;
    if (!validHeader(header) || !header->pbSrc || !header->pbDst) return MMSYSERR_INVALPARAM;
    // A second preparation succeeds without effect: counting it again would leave busy above zero
    // after the single unprepare, and the stream could never be closed.
    if (header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED) return MMSYSERR_NOERROR;
    header->fdwStatus = ACMSTREAMHEADER_STATUSF_PREPARED;
    // The lengths at this moment are the limits that acmStreamConvert checks later calls against.
    header->dwReservedDriver[preparedSource] = header->cbSrcLength;
    header->dwReservedDriver[preparedDestination] = header->cbDstLength;
    ++stream->busy;
    return MMSYSERR_NOERROR;
}

// Converts one prepared header on the calling thread. The flags and the header are checked before
// anything is counted or changed, so a refused call leaves the header as it was.
MMRESULT WINAPI acmStreamConvert(HACMSTREAM handle, LPACMSTREAMHEADER header, DWORD flags) {
    auto stream = streamBehind(handle);
    if (!stream) return MMSYSERR_INVALHANDLE;
    if (!validHeader(header)) return MMSYSERR_INVALPARAM;
    constexpr DWORD known = ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END;
    if (flags & ~known) return MMSYSERR_INVALFLAG;
    if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
    // The lengths may shrink after the preparation, never grow past it.
    if (header->cbSrcLength > header->dwReservedDriver[preparedSource] ||
        header->cbDstLength > header->dwReservedDriver[preparedDestination])
        return MMSYSERR_INVALPARAM;
    // Counted before the pause and whatever the outcome, so a conversion that fails counts too.
    codecs().countConversion();
    std::this_thread::sleep_for(codecs().conversionPause());
    // The old results are cleared first, so that the header does not show the previous
    // conversion's lengths as finished while this one runs.
    header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_DONE;
    header->cbSrcLengthUsed = 0;
    header->cbDstLengthUsed = 0;
    auto result = stream->converter->convert(header->pbSrc, header->cbSrcLength, header->pbDst, header->cbDstLength,
                                             flags);
    // Filled in even when the conversion failed, and the header is marked done in that case as
    // well; only the return value tells of the failure.
    header->cbSrcLengthUsed = result.sourceUsed;
    header->cbDstLengthUsed = result.destinationUsed;
    header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
    return result.failed ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
}

MMRESULT WINAPI acmStreamUnprepareHeader(HACMSTREAM handle, LPACMSTREAMHEADER header, DWORD) {
    auto stream = streamBehind(handle);
    if (!stream) return MMSYSERR_INVALHANDLE;
    if (!validHeader(header)) return MMSYSERR_INVALPARAM;
    if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
    // Only the prepared mark goes, so the done mark and the used lengths can still be read. The
    // test above keeps busy from being lowered twice for one header.
    header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_PREPARED;
    --stream->busy;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI acmStreamClose(HACMSTREAM handle, DWORD) {
    AcmStreams& table = streams();
    std::shared_ptr<AcmStream> closed;  // freed outside the lock
    // Must stay declared after closed: locals are destroyed in reverse order, so the lock is
    // released first and the converter freed after it.
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.open.find(handle);
    if (found == table.open.end()) return MMSYSERR_INVALHANDLE;
    if (found->second->busy > 0) return ACMERR_BUSY;
    closed = std::move(found->second);
    table.open.erase(found);
    return MMSYSERR_NOERROR;
}

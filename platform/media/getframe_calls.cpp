// The AVIFile layer's frame decoders: AVIStreamGetFrameOpen and its calls.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/host.h"
#include "kernel/debug_output.h"
#include "media/avi_library.h"
#include "media/installed_codecs.h"
#include "media/media_timing.h"

using platform::detail::AviLibrary;
using platform::detail::aviLibrary;

namespace {

// There are two ways to ask for the default: a null pointer, or the AVIGETFRAMEF_BESTDISPLAYFMT
// number in place of an address. Test for both before reading through lpbiWanted, since that
// number points at no header.
bool isDefaultRequest(LPBITMAPINFOHEADER wanted) {
    return !wanted || reinterpret_cast<uintptr_t>(wanted) == AVIGETFRAMEF_BESTDISPLAYFMT;
}

}  // namespace

PGETFRAME VFWAPI AVIStreamGetFrameOpen(PAVISTREAM pavi, LPBITMAPINFOHEADER lpbiWanted) {
    AviLibrary& library = aviLibrary();
    std::shared_ptr<platform::detail::AviContainer> container;
    size_t index = 0;
    {
        std::lock_guard<std::mutex> guard(library.lock);
        if (!library.streams.count(pavi)) return nullptr;
        // Sharing ownership keeps the container, and the stream description s refers to, alive
        // after the lock is released and while the decoder is set up.
        container = pavi->container;
        index = pavi->index;
    }
    const platform::detail::AviStream& s = container->streams()[index];
    if (s.header.fccType != streamtypeVIDEO || s.format.size() < sizeof(BITMAPINFOHEADER)) return nullptr;
    BITMAPINFOHEADER format;
    std::memcpy(&format, s.format.data(), sizeof format);
    BITMAPINFOHEADER output = format;
    output.biSize = sizeof output;
    output.biBitCount = 24;
    output.biCompression = BI_RGB;
    if (!isDefaultRequest(lpbiWanted)) {
        // A wanted format names only what it cares about: zero sizes take the
        // stream's own.
        output = *lpbiWanted;
        // Sizes are filled in only when both are zero. With a single zero left, locate refuses the
        // output, because its size differs from the stream's.
        if (output.biWidth == 0 && output.biHeight == 0) {
            output.biWidth = format.biWidth;
            output.biHeight = format.biHeight;
        }
    }
    auto decompressor = platform::machine().service<platform::InstalledCodecs>().locate(s.header.fccHandler, &format,
                                                                                         &output);
    if (!decompressor) return nullptr;
    auto decoder = platform::detail::FrameDecoder::open(container, index, decompressor->codecId);
    if (!decoder) return nullptr;
    std::lock_guard<std::mutex> guard(library.lock);
    // The decoder was opened without the lock, so pavi must be looked up again before it is
    // touched. On this return the guard is released before the decoder is destroyed, which joins
    // its worker.
    if (!library.streams.count(pavi)) return nullptr;
    auto* frameDecoder = new IGetFrame;
    frameDecoder->stream = pavi;
    // AVIStreamGetFrameClose gives this reference back and deletes the stream if it was the last.
    ++pavi->references;
    frameDecoder->decoder = std::move(decoder);
    library.frameDecoders.insert(frameDecoder);
    return frameDecoder;
}

namespace {
// Without it a stream that cannot be decoded shows as a black screen with
// nothing saying why.
void reportSkippedFrame(PGETFRAME pg, LONG position) {
    // One report per handle, so the message names the first position that failed.
    if (pg->skipReported) return;
    pg->skipReported = true;
    platform::machine().service<platform::DebugOutput>().write(
        "AVIStreamGetFrame: frame " + std::to_string(position) +
        " cannot be decoded (damaged or unsupported data); it and any like it are skipped\n");
}
}  // namespace

LPVOID VFWAPI AVIStreamGetFrame(PGETFRAME pg, LONG lPos) {
    AviLibrary& library = aviLibrary();
    LONG start = 0;
    {
        std::lock_guard<std::mutex> guard(library.lock);
        if (!library.frameDecoders.count(pg)) return nullptr;
        start = static_cast<LONG>(pg->stream->data().header.start);
    }
    auto& timing = platform::machine().service<platform::MediaTiming>();
    if (timing.onDecode) timing.onDecode(lPos);
    if (uint32_t cost = timing.decodeCostMs.load()) platform::machine().host().clock->sleep(cost);
    // The hook and the sleep have already run by now, even for a position before the start. With
    // start 10, lPos 12 becomes decoder position 2, and lPos 9 gives null.
    if (lPos < start) return nullptr;
    const BITMAPINFOHEADER* frame = pg->decoder->frame(static_cast<int>(lPos - start));
    // Past the end, null is an ordinary answer and goes unreported: with start 10 and 100 chunks,
    // a failure at lPos 109 is reported, one at 110 is not.
    if (!frame && static_cast<size_t>(lPos - start) < pg->stream->data().chunks.size()) reportSkippedFrame(pg, lPos);
    return const_cast<BITMAPINFOHEADER*>(frame);
}

HRESULT VFWAPI AVIStreamGetFrameClose(PGETFRAME pg) {
    AviLibrary& library = aviLibrary();
    // Destroyed after the lock is released: it waits for its worker.
    std::unique_ptr<platform::detail::FrameDecoder> decoder;
    std::lock_guard<std::mutex> guard(library.lock);
    if (!library.frameDecoders.count(pg)) return AVIERR_BADHANDLE;
    // Removed before deletion, because membership in this set is what tells a live handle from a
    // stale one.
    library.frameDecoders.erase(pg);
    PAVISTREAM stream = pg->stream;
    decoder = std::move(pg->decoder);
    delete pg;
    if (library.streams.count(stream) && --stream->references == 0) {
        library.streams.erase(stream);
        delete stream;
    }
    return AVIERR_OK;
}

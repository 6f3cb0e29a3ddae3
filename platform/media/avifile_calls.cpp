// The AVIFile layer's calls on files and streams.
#include <algorithm>
#include <cstring>

#include "kernel/drive.h"
#include "media/avi_library.h"
#include "media/media_timing.h"

using platform::detail::AviChunk;
using platform::detail::AviContainer;
using platform::detail::AviLibrary;
using platform::detail::AviStream;
using platform::detail::aviLibrary;

namespace {

// The stream's length in AVI samples: frames or chunks, or bytes divided by
// the fixed sample size. Counted from the data actually present, so that a
// header claiming more never sends a read out of the file.
LONG sampleCount(const AviStream& s) {
    // Bytes after the last whole sample are not counted: 10 bytes with a sample size of 4 give 2.
    // The cap keeps the cast to LONG from turning a huge count negative.
    uint64_t count = s.header.sampleSize ? s.totalBytes / s.header.sampleSize : s.chunks.size();
    return static_cast<LONG>(std::min<uint64_t>(count, INT32_MAX));
}

// Only the pointer's value is looked up, so a released handle is never dereferenced here. The
// caller holds the library's lock, and keeps it for as long as it uses the returned stream.
IAVIStream* checkedStream(AviLibrary& library, PAVISTREAM pavi) {
    return library.streams.count(pavi) ? pavi : nullptr;
}

// Copies stream bytes [first, first + size) of a fixed-sample-size stream,
// which run across its chunks.
bool readBytes(const AviContainer& container, const AviStream& s, uint64_t first, uint64_t size, uint8_t* out) {
    // chunkStart and chunkEnd are positions in the stream as if its chunks were joined. With
    // chunks of 10 and 6 bytes, first 8 and size 5, the loop takes 2 bytes from offset 8 of the
    // first chunk, then 3 from offset 0 of the second.
    uint64_t chunkStart = 0;
    for (const AviChunk& chunk : s.chunks) {
        uint64_t chunkEnd = chunkStart + chunk.size;
        if (size == 0) break;
        if (first < chunkEnd) {
            uint64_t from = first - chunkStart;
            uint64_t take = std::min<uint64_t>(chunk.size - from, size);
            if (!container.read(chunk.offset + from, out, static_cast<size_t>(take))) return false;
            out += take;
            first += take;
            size -= take;
        }
        chunkStart = chunkEnd;
    }
    // Bytes still wanted after the last chunk mean the range ran past the data, which counts as a
    // failed read even though part of it was copied.
    return size == 0;
}

}  // namespace

void VFWAPI AVIFileInit() {
    AviLibrary& library = aviLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    ++library.initCount;
}

void VFWAPI AVIFileExit() {
    AviLibrary& library = aviLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    // An exit without a matching init leaves the count at 0. The count frees nothing: open files
    // and streams stay valid after the last exit.
    if (library.initCount > 0) --library.initCount;
}

HRESULT VFWAPI AVIFileOpenA(PAVIFILE* ppfile, LPCSTR szFile, UINT uMode, LPCLSID lpHandler) {
    // The result is cleared before the other checks, so each failure below leaves the caller with
    // a null handle.
    if (!ppfile) return AVIERR_BADPARAM;
    *ppfile = nullptr;
    if (!szFile) return AVIERR_BADPARAM;
    // The hook runs before the mode and the path are checked, so it also hears of opens that then
    // fail. The library's lock is not held yet.
    if (auto& timing = platform::machine().service<platform::MediaTiming>(); timing.onFileOpen) timing.onFileOpen(szFile);
    // A read-only layer: writing is not offered.
    if (uMode & (OF_WRITE | OF_READWRITE)) return AVIERR_READONLY;
    std::string hostPath;
    if (!platform::machine().service<platform::Drive>().toHostPath(szFile, hostPath)) return AVIERR_FILEOPEN;
    std::shared_ptr<AviContainer> container;
    // The container is opened before the library's lock is taken, so a slow file does not hold up
    // calls on other handles.
    switch (AviContainer::open(hostPath, container)) {
    case AviContainer::OpenResult::CannotOpen: return AVIERR_FILEOPEN;
    case AviContainer::OpenResult::NotAvi: return AVIERR_FILEREAD;
    case AviContainer::OpenResult::Ok: break;
    }
    // The new file's reference count of 1 belongs to the caller, who gives it back through
    // AVIFileRelease.
    auto* file = new IAVIFile;
    file->container = std::move(container);
    AviLibrary& library = aviLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    library.files.insert(file);
    *ppfile = file;
    return AVIERR_OK;
}

ULONG VFWAPI AVIFileAddRef(PAVIFILE pfile) {
    AviLibrary& library = aviLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    if (!library.files.count(pfile)) return 0;
    return ++pfile->references;
}

ULONG VFWAPI AVIFileRelease(PAVIFILE pfile) {
    AviLibrary& library = aviLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    if (!library.files.count(pfile)) return 0;
    ULONG left = --pfile->references;
    // The entry leaves the table before the object is freed, both under the lock, so no other call
    // can find a dead handle. Streams got from this file live on, because they share its container
    // and not the file object.
    if (left == 0) {
        library.files.erase(pfile);
        delete pfile;
    }
    return left;
}

HRESULT VFWAPI AVIFileGetStream(PAVIFILE pfile, PAVISTREAM* ppavi, DWORD fccType, LONG lParam) {
    if (!ppavi) return AVIERR_BADPARAM;
    *ppavi = nullptr;
    AviLibrary& library = aviLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    if (!library.files.count(pfile)) return AVIERR_BADHANDLE;
    if (lParam < 0) return AVIERR_NODATA;
    // lParam counts only the streams of the wanted type, and a type of 0 matches every stream. In
    // a file with one video and two audio streams, in that order, audio with lParam 1 skips index
    // 1 as the first match and gives index 2.
    const std::vector<AviStream>& streams = pfile->container->streams();
    LONG seen = 0;
    for (size_t i = 0; i < streams.size(); ++i) {
        if (fccType != 0 && streams[i].header.fccType != fccType) continue;
        if (seen++ != lParam) continue;
        // Each call makes a new handle with its own reference count, even for a stream that is
        // already open.
        auto* stream = new IAVIStream;
        stream->container = pfile->container;
        stream->index = i;
        library.streams.insert(stream);
        *ppavi = stream;
        return AVIERR_OK;
    }
    return AVIERR_NODATA;
}

ULONG VFWAPI AVIStreamAddRef(PAVISTREAM pavi) {
    AviLibrary& library = aviLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    if (!checkedStream(library, pavi)) return 0;
    return ++pavi->references;
}

ULONG VFWAPI AVIStreamRelease(PAVISTREAM pavi) {
    AviLibrary& library = aviLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    if (!checkedStream(library, pavi)) return 0;
    ULONG left = --pavi->references;
    if (left == 0) {
        library.streams.erase(pavi);
        delete pavi;
    }
    return left;
}

HRESULT VFWAPI AVIStreamInfoA(PAVISTREAM pavi, LPAVISTREAMINFOA psi, LONG lSize) {
    AviLibrary& library = aviLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    if (!checkedStream(library, pavi)) return AVIERR_BADHANDLE;
    if (!psi || lSize < 0) return AVIERR_BADPARAM;
    const AviStream& s = pavi->data();
    // The whole structure is built first and then its leading lSize bytes are copied, so a caller
    // with a shorter structure gets just the fields that fit. The zeroed start also ends szName,
    // since strncpy leaves its last byte alone.
    AVISTREAMINFOA info{};
    info.fccType = s.header.fccType;
    info.fccHandler = s.header.fccHandler;
    info.dwFlags = s.header.flags;
    info.wPriority = s.header.priority;
    info.wLanguage = s.header.language;
    info.dwScale = s.header.scale;
    info.dwRate = s.header.rate;
    info.dwStart = s.header.start;
    info.dwLength = static_cast<DWORD>(sampleCount(s));
    info.dwInitialFrames = s.header.initialFrames;
    info.dwSuggestedBufferSize = s.header.suggestedBufferSize;
    info.dwQuality = s.header.quality;
    info.dwSampleSize = s.header.sampleSize;
    info.rcFrame = {s.header.frame[0], s.header.frame[1], s.header.frame[2], s.header.frame[3]};
    std::strncpy(info.szName, s.name.c_str(), sizeof info.szName - 1);
    std::memcpy(psi, &info, std::min<size_t>(static_cast<size_t>(lSize), sizeof info));
    return AVIERR_OK;
}

LONG VFWAPI AVIStreamStart(PAVISTREAM pavi) {
    AviLibrary& library = aviLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    if (!checkedStream(library, pavi)) return -1;
    // AVIStreamRead caps the start in the same way; the two must agree, or a caller counting from
    // this value would read the wrong samples.
    return static_cast<LONG>(std::min<uint32_t>(pavi->data().header.start, INT32_MAX / 2));
}

LONG VFWAPI AVIStreamLength(PAVISTREAM pavi) {
    AviLibrary& library = aviLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    if (!checkedStream(library, pavi)) return -1;
    return sampleCount(pavi->data());
}

HRESULT VFWAPI AVIStreamReadFormat(PAVISTREAM pavi, LONG lPos, LPVOID lpFormat, LONG* lpcbFormat) {
    AviLibrary& library = aviLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    if (!checkedStream(library, pavi)) return AVIERR_BADHANDLE;
    if (!lpcbFormat) return AVIERR_BADPARAM;
    const std::vector<uint8_t>& format = pavi->data().format;
    LONG size = static_cast<LONG>(format.size());
    // Without a buffer this is a size query. With one, a short buffer still receives the first
    // bytes and their count, together with AVIERR_BUFFERTOOSMALL.
    if (!lpFormat) {
        *lpcbFormat = size;
        return AVIERR_OK;
    }
    if (*lpcbFormat < 0) return AVIERR_BADPARAM;
    LONG copied = std::min(*lpcbFormat, size);
    std::memcpy(lpFormat, format.data(), static_cast<size_t>(copied));
    *lpcbFormat = copied;
    return copied < size ? AVIERR_BUFFERTOOSMALL : AVIERR_OK;
}

HRESULT VFWAPI AVIStreamRead(PAVISTREAM pavi, LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer,
                             LONG* plBytes, LONG* plSamples) {
    // Both counts are zeroed up front and set only on success, so a failed read reports nothing
    // even if it has already written to the buffer.
    if (plBytes) *plBytes = 0;
    if (plSamples) *plSamples = 0;
    AviLibrary& library = aviLibrary();
    std::shared_ptr<AviContainer> container;
    size_t index = 0;
    {
        std::lock_guard<std::mutex> guard(library.lock);
        if (!checkedStream(library, pavi)) return AVIERR_BADHANDLE;
        // This copy of the pointer keeps the container, and the stream data referred to below,
        // alive after the lock is dropped. The file can then be read without blocking other calls,
        // even if the stream is released meanwhile.
        container = pavi->container;
        index = pavi->index;
    }
    const AviStream& s = container->streams()[index];
    LONG start = static_cast<LONG>(std::min<uint32_t>(s.header.start, INT32_MAX / 2));
    LONG length = sampleCount(s);
    if (lStart < start || (lSamples < 0 && lSamples != AVISTREAMREAD_CONVENIENT) || (lpBuffer && cbBuffer < 0))
        return AVIERR_BADPARAM;
    // Positions become offsets from the stream's start, in 64 bits so the subtraction cannot
    // overflow. With start 0 and length 100, asking for 10 samples at 95 yields 5; asking for some
    // at 100 yields none, which is a success.
    int64_t first = static_cast<int64_t>(lStart) - start;
    int64_t available = std::max<int64_t>(0, length - first);
    // "Convenient": the rest of the chunk the start lies in (one chunk for
    // streams without a fixed sample size).
    int64_t wanted = lSamples;
    if (lSamples == AVISTREAMREAD_CONVENIENT) wanted = 1;
    wanted = std::min(wanted, available);

    uint64_t bytes = 0;
    int64_t samples = 0;
    // Without a buffer the room is unlimited, and the code below only measures how much a read
    // would give.
    uint64_t room = lpBuffer ? static_cast<uint64_t>(cbBuffer) : UINT64_MAX;
    if (s.header.sampleSize) {
        uint64_t sampleSize = s.header.sampleSize;
        if (lSamples == AVISTREAMREAD_CONVENIENT) {
            uint64_t at = static_cast<uint64_t>(first) * sampleSize, chunkEnd = 0;
            for (const AviChunk& chunk : s.chunks)
                if ((chunkEnd += chunk.size) > at) break;
            // The rest of the chunk is rounded up to whole samples. With 10-byte chunks, 4-byte
            // samples and first 1, at is 4 and chunkEnd 10, so (10 - 4 + 3) / 4 gives 2 samples;
            // the second runs into the next chunk, which readBytes handles.
            wanted = std::min<int64_t>(available, static_cast<int64_t>((chunkEnd - at + sampleSize - 1) / sampleSize));
        }
        // The room is counted in whole samples before it meets a signed count:
        // with no buffer the room is the largest 64-bit value, which as an
        // int64_t would be negative for 1-byte samples.
        const uint64_t fitting = room / sampleSize;
        samples = fitting < static_cast<uint64_t>(wanted) ? static_cast<int64_t>(fitting) : wanted;
        bytes = static_cast<uint64_t>(samples) * sampleSize;
        if (lpBuffer && samples > 0 &&
            !readBytes(*container, s, static_cast<uint64_t>(first) * sampleSize, bytes, static_cast<uint8_t*>(lpBuffer)))
            return AVIERR_FILEREAD;
    } else {
        // Here one chunk is one sample and is never split. Chunks of 100, 200 and 300 bytes with
        // room for 350 give 2 samples and 300 bytes. An empty chunk still counts as a sample.
        for (int64_t i = 0; i < wanted; ++i) {
            const AviChunk& chunk = s.chunks[static_cast<size_t>(first + i)];
            if (bytes + chunk.size > room) break;
            if (lpBuffer && !container->read(chunk.offset, static_cast<uint8_t*>(lpBuffer) + bytes, chunk.size))
                return AVIERR_FILEREAD;
            bytes += chunk.size;
            ++samples;
        }
    }
    if (samples == 0 && wanted > 0) return AVIERR_BUFFERTOOSMALL;
    // A buffer's size is itself a LONG, so only a size query can get past this limit.
    if (bytes > INT32_MAX) return AVIERR_BUFFERTOOSMALL;
    if (plBytes) *plBytes = static_cast<LONG>(bytes);
    if (plSamples) *plSamples = static_cast<LONG>(samples);
    return AVIERR_OK;
}

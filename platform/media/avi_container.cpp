/*
 * Opens an AVI file and builds an in-memory table of its streams, with each data chunk recorded by
 * file offset and size while the media bytes stay on disk. Opening checks the file, then walks the
 * RIFF blocks: the header list creates the streams, the movie list appends chunks to them, and the
 * old-style index supplies key-frame flags. The header list has to precede the other two, because
 * chunks and index entries are matched to streams already known by number. Flags are copied onto
 * chunks only after the whole walk. Sizes from the file are checked against the enclosing range
 * before use, and all access goes through one positioned read.
 */
#include "media/avi_container.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kernel/descriptor_shortage.h"

namespace platform::detail {

namespace {

// Packs four characters with the first in the lowest byte, matching how le32 reads an id from the
// file: 'R','I','F','F' gives 0x46464952. Going through uint8_t keeps a negative char from
// spreading sign bits over the other bytes.
constexpr uint32_t tag(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

constexpr uint32_t riff = tag('R', 'I', 'F', 'F');
constexpr uint32_t list = tag('L', 'I', 'S', 'T');
constexpr uint32_t avi = tag('A', 'V', 'I', ' ');
constexpr uint32_t aviExtended = tag('A', 'V', 'I', 'X');
constexpr uint32_t headerList = tag('h', 'd', 'r', 'l');
constexpr uint32_t streamList = tag('s', 't', 'r', 'l');
constexpr uint32_t movie = tag('m', 'o', 'v', 'i');
constexpr uint32_t record = tag('r', 'e', 'c', ' ');
constexpr uint32_t streamHeader = tag('s', 't', 'r', 'h');
constexpr uint32_t streamFormat = tag('s', 't', 'r', 'f');
constexpr uint32_t streamName = tag('s', 't', 'r', 'n');
constexpr uint32_t oldIndex = tag('i', 'd', 'x', '1');
constexpr uint32_t keyFrameFlag = 0x10;  // AVIIF_KEYFRAME
// A larger format chunk is skipped, leaving the stream's format empty, so a bad size field cannot
// force a huge allocation.
constexpr uint32_t maxFormatSize = 1 << 20;
constexpr size_t maxStreams = 100;  // chunk ids carry two decimal digits

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Stream number of a data chunk id ("01wb" -> 1), or -1.
int chunkStream(uint32_t id) {
    char a = static_cast<char>(id & 0xFF), b = static_cast<char>((id >> 8) & 0xFF);
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
}

// The last two characters of the id are "pc", as in "00pc". Such chunks carry a stream number but
// no frame, so both the movie and the index pass leave them out and their counts stay comparable.
bool isPaletteChange(uint32_t id) { return ((id >> 16) & 0xFFFF) == ('p' | 'c' << 8); }

// Copies into a zeroed 56-byte buffer first, so a short header yields zeros for its missing fields
// and a longer one is cut off.
AviStreamHeader decodeStreamHeader(const uint8_t* p, size_t size) {
    uint8_t raw[56] = {};
    std::memcpy(raw, p, size < sizeof raw ? size : sizeof raw);
    AviStreamHeader h;
    h.fccType = le32(raw);
    h.fccHandler = le32(raw + 4);
    h.flags = le32(raw + 8);
    h.priority = le16(raw + 12);
    h.language = le16(raw + 14);
    h.initialFrames = le32(raw + 16);
    h.scale = le32(raw + 20);
    h.rate = le32(raw + 24);
    h.start = le32(raw + 28);
    h.length = le32(raw + 32);
    h.suggestedBufferSize = le32(raw + 36);
    h.quality = le32(raw + 40);
    h.sampleSize = le32(raw + 44);
    for (int i = 0; i < 4; ++i) h.frame[i] = static_cast<int16_t>(le16(raw + 48 + 2 * i));
    return h;
}

}  // namespace

AviContainer::~AviContainer() {
    if (fd_ >= 0) close(fd_);
}

AviContainer::OpenResult AviContainer::open(const std::string& hostPath, std::shared_ptr<AviContainer>& out) {
    // Without O_NONBLOCK a FIFO in the media's place would wait for a writer
    // for ever; only a regular file gets past the check below.
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        noteOpenFailure(errno);
        return OpenResult::CannotOpen;
    }
    // The checks run on the open descriptor rather than the path, so they describe the very file
    // that will be read. O_NONBLOCK served only the open and is cleared here.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return OpenResult::CannotOpen;
    }
    auto container = std::make_shared<AviContainer>();
    container->fd_ = fd;
    // Taken as soon as the container owns the descriptor, so the file counts as open on the
    // machine while it is parsed.
    container->hold_ = OpenFileHold(fd);
    container->fileSize_ = static_cast<uint64_t>(info.st_size);
    // On failure the local container is the only owner, so its destructor closes the descriptor;
    // out is left untouched.
    if (!container->parse()) return OpenResult::NotAvi;
    out = std::move(container);
    return OpenResult::Ok;
}

// Fills the whole buffer or returns false, looping over short reads; end of file counts as
// failure, and a size of 0 succeeds. pread leaves the descriptor's file position alone, so reads
// do not depend on each other's order.
bool AviContainer::read(uint64_t offset, void* buffer, size_t size) const {
    auto* at = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        ssize_t got = pread(fd_, at, size, static_cast<off_t>(offset));
        if (got <= 0) return false;
        at += got;
        offset += static_cast<uint64_t>(got);
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool AviContainer::parse() {
    uint8_t head[12];
    if (!read(0, head, sizeof head) || le32(head) != riff || le32(head + 8) != avi) return false;
    // A file may hold further RIFF AVIX blocks after the first (large files).
    uint64_t offset = 0;
    bool first = true;
    while (offset + 12 <= fileSize_) {
        if (!read(offset, head, sizeof head) || le32(head) != riff) break;
        // The sum is 64-bit, so a size near 4 GiB does not wrap. Blocks start on even offsets: a
        // block at 0 with size 1001 ends at 1009 and the next is looked for at 1010.
        uint64_t end = offset + 8 + le32(head + 4);
        if (end > fileSize_) end = fileSize_;
        uint32_t form = le32(head + 8);
        if (form != (first ? avi : aviExtended)) break;
        if (!parseRiff(offset + 12, end, first)) return false;
        first = false;
        offset = end + (end & 1);
    }
    for (size_t s = 0; s < streams_.size(); ++s) {
        AviStream& stream = streams_[s];
        for (const AviChunk& chunk : stream.chunks) stream.totalBytes += chunk.size;
        // Index entries pair with chunks purely by position, so flags are used only when both
        // counts agree. Otherwise every key stays false and keysKnown is not set, for instance
        // when later AVIX blocks add chunks the index does not list.
        if (s < indexKeys_.size() && indexKeys_[s].size() == stream.chunks.size()) {
            for (size_t i = 0; i < stream.chunks.size(); ++i) stream.chunks[i].key = indexKeys_[s][i];
            stream.keysKnown = true;
        }
    }
    return !streams_.empty();
}

bool AviContainer::parseRiff(uint64_t offset, uint64_t end, bool first) {
    // Only the first block must bring a header list; later ones add chunks to the streams it
    // declared.
    bool sawHeader = !first;
    uint8_t head[12];
    while (offset + 8 <= end && read(offset, head, 8)) {
        uint32_t id = le32(head);
        uint64_t size = le32(head + 4);
        uint64_t payload = offset + 8;
        // Computed from the declared size, before clamping, with a pad byte after odd sizes: size
        // 5 moves on by 6. A chunk running past the end is still parsed as far as it goes, and
        // then the loop stops.
        uint64_t next = payload + size + (size & 1);
        if (payload + size > end) size = end - payload;
        if (id == list && size >= 4 && read(payload, head + 8, 4)) {
            uint32_t form = le32(head + 8);
            if (form == headerList) {
                parseHeaderList(payload + 4, payload + size);
                sawHeader = true;
            } else if (form == movie) {
                parseMovie(payload + 4, payload + size);
            }
        } else if (id == oldIndex) {
            parseIndex(payload, static_cast<uint32_t>(size));
        }
        offset = next;
    }
    return sawHeader;
}

void AviContainer::parseHeaderList(uint64_t offset, uint64_t end) {
    uint8_t head[12];
    while (offset + 8 <= end && read(offset, head, 8)) {
        uint64_t size = le32(head + 4);
        uint64_t payload = offset + 8;
        if (payload + size > end) size = end - payload;
        if (le32(head) == list && size >= 4 && read(payload, head + 8, 4) && le32(head + 8) == streamList &&
            streams_.size() < maxStreams)
            parseStreamList(payload + 4, payload + size);
        offset = payload + size + (size & 1);
    }
}

void AviContainer::parseStreamList(uint64_t offset, uint64_t end) {
    AviStream stream;
    bool hasHeader = false;
    uint8_t head[8];
    while (offset + 8 <= end && read(offset, head, 8)) {
        uint32_t id = le32(head);
        uint64_t size = le32(head + 4);
        uint64_t payload = offset + 8;
        if (payload + size > end) size = end - payload;
        if (id == streamHeader) {
            // Reads at most 64 bytes whatever the chunk claims; the decoder uses the first 56.
            std::vector<uint8_t> raw(static_cast<size_t>(size < 64 ? size : 64));
            if (read(payload, raw.data(), raw.size())) {
                stream.header = decodeStreamHeader(raw.data(), raw.size());
                hasHeader = true;
            }
        } else if (id == streamFormat && size <= maxFormatSize) {
            stream.format.resize(static_cast<size_t>(size));
            if (!read(payload, stream.format.data(), stream.format.size())) stream.format.clear();
        } else if (id == streamName && size < 4096) {
            std::string name(static_cast<size_t>(size), '\0');
            // Assigning from c_str() ends the name at its first NUL, dropping terminator and
            // padding.
            if (read(payload, name.data(), name.size())) stream.name = name.c_str();
        }
        offset = payload + size + (size & 1);
    }
    // Streams keep their position even when their header is damaged, so that
    // chunk numbers still match.
    if (!hasHeader) stream.header = AviStreamHeader{};
    streams_.push_back(std::move(stream));
}

void AviContainer::parseMovie(uint64_t offset, uint64_t end) {
    uint8_t head[12];
    while (offset + 8 <= end && read(offset, head, 8)) {
        uint32_t id = le32(head);
        uint64_t size = le32(head + 4);
        uint64_t payload = offset + 8;
        if (payload + size > end) break;  // a truncated chunk: the data ends here
        if (id == list) {
            // Record lists merely group chunks, so their contents join the same per-stream tables
            // in file order. Other lists are skipped.
            if (size >= 4 && read(payload, head + 8, 4) && le32(head + 8) == record)
                parseMovie(payload + 4, payload + size);
        } else {
            int s = chunkStream(id);
            // The key flag starts false, and parse() fills it in once the index is known to match.
            if (s >= 0 && static_cast<size_t>(s) < streams_.size() && !isPaletteChange(id))
                streams_[s].chunks.push_back({payload, static_cast<uint32_t>(size), false});
        }
        offset = payload + size + (size & 1);
    }
}

void AviContainer::parseIndex(uint64_t offset, uint32_t size) {
    // Whole 16-byte entries only: 40 bytes give 32, or two entries.
    std::vector<uint8_t> raw(size / 16 * 16);
    if (!read(offset, raw.data(), raw.size())) return;
    // Starts afresh, so a later index replaces an earlier one instead of adding to it.
    indexKeys_.assign(streams_.size(), {});
    for (size_t at = 0; at < raw.size(); at += 16) {
        uint32_t id = le32(&raw[at]);
        int s = chunkStream(id);
        if (s < 0 || static_cast<size_t>(s) >= streams_.size() || isPaletteChange(id)) continue;
        indexKeys_[s].push_back((le32(&raw[at + 4]) & keyFrameFlag) != 0);
    }
}

}  // namespace platform::detail

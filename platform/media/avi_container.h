// An AVI file read directly from its RIFF structure: each stream's header,
// format record and name, and where each of its data chunks lies.
//
// Read once at open; afterwards only chunk payloads are read, from any thread
// (pread on a shared descriptor). Shared by the file and its streams, so it
// lives until the last of them is released; until then the file counts as
// open, and MoveFileA refuses to move it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/open_files.h"

namespace platform::detail {

// The stream header as stored in the strh chunk.
struct AviStreamHeader {
    uint32_t fccType = 0;
    uint32_t fccHandler = 0;
    uint32_t flags = 0;
    uint16_t priority = 0;
    uint16_t language = 0;
    uint32_t initialFrames = 0;
    uint32_t scale = 0;
    uint32_t rate = 0;
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t suggestedBufferSize = 0;
    uint32_t quality = 0;
    uint32_t sampleSize = 0;
    int16_t frame[4] = {};  // left, top, right, bottom
};

struct AviChunk {
    uint64_t offset = 0;  // of the payload
    uint32_t size = 0;
    bool key = false;
};

struct AviStream {
    AviStreamHeader header;
    std::vector<uint8_t> format;  // the strf payload, exactly as stored
    std::string name;             // strn, if any
    std::vector<AviChunk> chunks;  // data chunks in file order
    bool keysKnown = false;        // chunk key flags came from an index
    uint64_t totalBytes = 0;       // sum of the chunk sizes
};

class AviContainer {
public:
    enum class OpenResult { Ok, CannotOpen, NotAvi };

    ~AviContainer();
    static OpenResult open(const std::string& hostPath, std::shared_ptr<AviContainer>& out);

    const std::vector<AviStream>& streams() const { return streams_; }
    // Reads size bytes at offset; false when the file is shorter.
    bool read(uint64_t offset, void* buffer, size_t size) const;

private:
    bool parse();
    bool parseRiff(uint64_t offset, uint64_t end, bool first);
    void parseHeaderList(uint64_t offset, uint64_t end);
    void parseStreamList(uint64_t offset, uint64_t end);
    void parseMovie(uint64_t offset, uint64_t end);
    void parseIndex(uint64_t offset, uint32_t size);

    int fd_ = -1;
    OpenFileHold hold_;  // the file counts as open while fd_ is
    uint64_t fileSize_ = 0;
    std::vector<AviStream> streams_;
    std::vector<std::vector<bool>> indexKeys_;  // idx1 key flags per stream, in order
};

}  // namespace platform::detail

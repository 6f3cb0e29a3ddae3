// An independent reading of an AVI file's RIFF tree for the tests: a stream's
// strf payload and its data chunks, straight from the bytes, to compare with
// what the AVIFile layer hands out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media_test {

struct ReferenceStream {
    std::vector<uint8_t> format;           // strf payload
    std::vector<std::vector<uint8_t>> chunks;  // "NNwb" / "NNdc" payloads in file order
    uint32_t sampleSize = 0;               // strh dwSampleSize
    uint32_t length = 0;                   // strh dwLength
};

// Stream `index` of the file (counting every strl); empty when absent.
ReferenceStream readReferenceStream(const std::string& hostFile, int index);

}  // namespace media_test

/*
 * Loads a whole AVI file into memory and walks its nested RIFF chunks to collect one stream's
 * format, header fields and data. Lists are entered recursively, and stream lists are counted
 * along the way until the wanted one is found and read. Data chunks are matched by the stream
 * number in their id, so they are gathered apart from the stream's description.
 */
#include "media/riff_reference.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace media_test {

namespace {

// Little-endian: 44 AC 00 00 gives 0x44 + 0xAC * 256 = 44100. The top byte is widened before its
// shift because a value of 0x80 or more would not fit a signed int. The caller makes sure four
// bytes are there.
uint32_t at32(const std::vector<uint8_t>& d, size_t p) {
    return d[p] | d[p + 1] << 8 | d[p + 2] << 16 | static_cast<uint32_t>(d[p + 3]) << 24;
}

bool is(const std::vector<uint8_t>& d, size_t p, const char* four) { return std::memcmp(&d[p], four, 4) == 0; }

struct Walker {
    const std::vector<uint8_t>& d;
    int wanted;
    int strlSeen = 0;
    ReferenceStream out;

    void walk(size_t p, size_t end) {
        while (p + 8 <= end) {
            uint32_t size = at32(d, p + 4);
            size_t body = p + 8;
            // A chunk that claims more than its parent holds ends this level; what was collected
            // so far stays.
            if (body + size > end) return;
            if (is(d, p, "RIFF") || is(d, p, "LIST")) {
                bool strl = is(d, body, "strl");
                // The counter moves on stream lists alone, thanks to the short circuit. For wanted
                // = 1 the first list compares 0 and is passed over without being entered, and the
                // second compares 1 and is read.
                if (strl && strlSeen++ == wanted) {
                    readStreamList(body + 4, body + size);
                } else if (!strl) {
                    // The four bytes skipped are the list's type, which stands before its first
                    // child.
                    walk(body + 4, body + size);
                }
            } else if (d[p] >= '0' && d[p] <= '9' && d[p + 1] >= '0' && d[p + 1] <= '9' &&
                       (d[p] - '0') * 10 + (d[p + 1] - '0') == wanted && !is(d, p + 2, "pc")) {
                // The id's two digits are the stream number: "01wb" gives 0 * 10 + 1 = 1. The copy
                // leaves out the pad byte.
                out.chunks.emplace_back(d.begin() + body, d.begin() + body + size);
            } else if (is(d, p, "idx1")) {
                // The index repeats what the movie list holds.
            }
            // Chunks start on even offsets, so an odd size is followed by one pad byte that the
            // size does not count: a size of 5 moves p by 8 + 5 + 1 = 14.
            p = body + size + (size & 1);
        }
    }

    void readStreamList(size_t p, size_t end) {
        while (p + 8 <= end) {
            uint32_t size = at32(d, p + 4);
            size_t body = p + 8;
            if (is(d, p, "strf")) out.format.assign(d.begin() + body, d.begin() + body + size);
            if (is(d, p, "strh")) {
                // 32 and 44 are the byte offsets of dwLength and dwSampleSize in the stream
                // header.
                out.length = at32(d, body + 32);
                out.sampleSize = at32(d, body + 44);
            }
            p = body + size + (size & 1);
        }
    }
};

}  // namespace

ReferenceStream readReferenceStream(const std::string& hostFile, int index) {
    std::ifstream in(hostFile, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The walker keeps a reference to bytes, which therefore has to stay alive until the walk is
    // done. An empty or unreadable file makes the walk end at once and gives an empty result.
    Walker walker{bytes, index};
    walker.walk(0, bytes.size());
    return walker.out;
}

}  // namespace media_test

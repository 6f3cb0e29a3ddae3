// Sound-only AVI files: the ambient loop in the chosen coding.
#include <cstdio>
#include <cstring>
#include <vector>

#include "mediagen/ambient_sound.h"
#include "mediagen/avi_writer.h"
#include "mediagen/kinds.h"

namespace mediagen {

namespace {

constexpr uint16_t ieeeFloatTag = 3;
constexpr size_t cbSizeOffset = 16;

// FFmpeg's muxer stores 32-bit float as an extensible format; a sound track
// of the kind the saver plays names IEEE float by its own tag. The record
// keeps its size, with cbSize 0 so that nothing after it counts.
bool storeFloatAsItsOwnTag(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (!file) return false;
    std::vector<unsigned char> head(4096);
    const size_t got = std::fread(head.data(), 1, head.size(), file);
    bool patched = false;
    for (size_t i = 0; i + 8 + 18 <= got && !patched; ++i) {
        if (std::memcmp(&head[i], "strf", 4) != 0) continue;
        const size_t record = i + 8;
        const unsigned char tag[2] = {ieeeFloatTag, 0};
        const unsigned char none[2] = {0, 0};
        patched = std::fseek(file, long(record), SEEK_SET) == 0 && std::fwrite(tag, 1, 2, file) == 2 &&
                  std::fseek(file, long(record + cbSizeOffset), SEEK_SET) == 0 && std::fwrite(none, 1, 2, file) == 2;
    }
    return std::fclose(file) == 0 && patched;
}

}  // namespace

bool writeSoundTrack(const std::string& path, const SoundTrack& sound) {
    AudioEncoder encoder;
    if (!encoder.open(sound.codec, sound.sampleRate, sound.channels)) return false;
    std::vector<EncodedPacket> packets;
    if (!sound.empty && !encoder.encodeAll(ambientLoop(sound.sampleRate, sound.seconds), packets)) return false;
    if (!writeSingleStreamAvi(path, encoder.context(), 0, packets)) return false;
    return sound.codec != AudioCodec::Float || storeFloatAsItsOwnTag(path);
}

}  // namespace mediagen

// FFmpeg's own decode of a sound track: the file's first audio stream through
// libavformat and libavcodec, then libswresample to interleaved 16-bit PCM of
// the given rate and channels, its delay flushed. The reference that the
// saver's sound is held against, by the tests and by `mireval-mediagen pcm`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mediagen {

// Empty when the file cannot be decoded. A damaged packet is skipped, as the
// ACM skips it.
std::vector<int16_t> decodeSound(const std::string& source, int rate, int channels);

}  // namespace mediagen

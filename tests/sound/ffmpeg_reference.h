// FFmpeg's own decode of a sound track, to hold the ACM's output against:
// the file's first audio stream through libavformat and libavcodec, then
// libswresample to 16-bit PCM of the given rate and channels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sound_test {

// Interleaved samples; empty when the file cannot be decoded.
std::vector<int16_t> ffmpegDecode(const std::string& hostFile, int rate, int channels);

}  // namespace sound_test

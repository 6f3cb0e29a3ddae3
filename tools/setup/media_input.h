// A user's media file opened with FFmpeg's libraries for the conversion, with
// the checks that turn a file the saver cannot use into one line naming the
// file and the reason, before anything is written.
#pragma once

#include <string>

#include "mediagen/ffmpeg.h"

namespace setup {

// What the file must carry.
enum class Needs { Video, Sound };

class MediaInput {
public:
    ~MediaInput();
    MediaInput() = default;
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    // On failure, error is "PATH: reason".
    bool open(const std::string& path, Needs needs, std::string& error);

    AVFormatContext* format() { return format_; }
    const std::string& path() const { return path_; }
    // -1 when the file has none (a cover picture is no video). The sound
    // is the stream marked default, else the first.
    int videoStream() const { return video_; }
    int audioStream() const { return audio_; }
    // Seconds, from the container or the streams; 0 when unknown.
    double seconds() const;

private:
    AVFormatContext* format_ = nullptr;
    std::string path_;
    int video_ = -1;
    int audio_ = -1;
};

// FFmpeg's text for an error code.
std::string ffmpegError(int code);

}  // namespace setup

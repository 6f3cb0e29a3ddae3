/*
 * Opens one media file with FFmpeg and settles which of its streams the conversion will use. The
 * checks in open() run from the path itself to the container, the stream details, the choice of
 * streams and last the decoders; the first to fail writes its line into error and ends the call.
 * The chosen indexes stay in video_ and audio_, and format_ stays open until the destructor.
 * seconds() reads format_ without a null test, so it needs a successful open() first.
 */
#include "media_input.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace setup {

namespace {

namespace fs = std::filesystem;

bool isMovingPicture(const AVStream* stream) {
    // Cover art and text drawn as characters also arrive as video streams, so the type alone is
    // not enough.
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
           !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && stream->codecpar->codec_id != AV_CODEC_ID_ANSI &&
           stream->codecpar->width > 0 && stream->codecpar->height > 0;
}

bool isSound(const AVStream* stream) {
    return stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && stream->codecpar->sample_rate > 0 &&
           stream->codecpar->ch_layout.nb_channels > 0;
}

// The file itself, before FFmpeg looks at it.
bool checkFile(const std::string& path, std::string& error) {
    std::error_code failure;
    const fs::file_status status = fs::status(path, failure);
    if (!fs::exists(status)) error = path + ": no such file";
    else if (fs::is_directory(status)) error = path + ": is a folder, not a media file";
    else if (!fs::is_regular_file(status)) error = path + ": is not a regular file";
    else if (fs::file_size(path, failure) == 0) error = path + ": is empty (zero length)";
    // The verdict is read from error itself, so the caller must pass it in empty.
    return error.empty();
}

// The container a file's first bytes name, when FFmpeg knows them for sure:
// a file that begins as one but does not open is cut short or damaged.
std::string containerKind(const std::string& path) {
    // FFmpeg's probing may read past the data, so the buffer carries zeroed padding that buf_size
    // leaves out.
    std::vector<unsigned char> head(4096 + AVPROBE_PADDING_SIZE, 0);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "";
    const size_t got = std::fread(head.data(), 1, 4096, file);
    std::fclose(file);
    AVProbeData probe{};
    probe.filename = "";
    probe.buf = head.data();
    probe.buf_size = static_cast<int>(got);
    int score = 0;
    const AVInputFormat* format = av_probe_input_format2(&probe, 1, &score);
    // A match below half the maximum score counts as unknown, and open() then gives its plainer
    // message.
    return format && score >= AVPROBE_SCORE_MAX / 2 ? format->long_name ? format->long_name : format->name : "";
}

}  // namespace

std::string ffmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Closing accepts null, so an object that never opened a file needs no special case.
MediaInput::~MediaInput() { avformat_close_input(&format_); }

bool MediaInput::open(const std::string& path, Needs needs, std::string& error) {
    path_ = path;
    if (!checkFile(path, error)) return false;
    // On failure FFmpeg frees the context and leaves format_ null, which is why containerKind()
    // reads the file again by itself.
    int result = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
    if (result < 0) {
        const std::string kind = containerKind(path);
        error = kind.empty() ? path + ": is not a media file FFmpeg can read (" + ffmpegError(result) + ")"
                             : path + ": is a " + kind + " file, but cut short or damaged (" + ffmpegError(result) + ")";
        return false;
    }
    // FFmpeg shows a text file as a picture of its characters; that is no video.
    if (std::string(format_->iformat->name) == "tty") {
        error = path + ": is a text file, not a media file";
        return false;
    }
    // Some containers give sizes and sample rates only once packets are read, and the stream tests
    // below need them.
    result = avformat_find_stream_info(format_, nullptr);
    if (result < 0) {
        error = path + ": its streams cannot be read (" + ffmpegError(result) + ")";
        return false;
    }
    // The sound a player picks: the stream marked default, else the first.
    bool audioIsDefault = false;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVStream* stream = format_->streams[i];
        if (video_ < 0 && isMovingPicture(stream)) video_ = static_cast<int>(i);
        const bool isDefault = stream->disposition & AV_DISPOSITION_DEFAULT;
        // With plain sound in stream 1 and default sound in 2 and 3, stream 1 is taken first, 2
        // replaces it, and 3 is passed over.
        if ((audio_ < 0 || (isDefault && !audioIsDefault)) && isSound(stream)) {
            audio_ = static_cast<int>(i);
            audioIsDefault = isDefault;
        }
    }
    if (needs == Needs::Video && video_ < 0) {
        error = path + ": has no video stream";
        return false;
    }
    if (needs == Needs::Sound && audio_ < 0) {
        error = path + ": has no audio stream";
        return false;
    }
    // A video's sound must be decodable too if it has any; for Needs::Sound the video stream is
    // not checked.
    for (int index : {needs == Needs::Video ? video_ : -1, audio_}) {
        if (index < 0) continue;
        const AVCodecID codec = format_->streams[index]->codecpar->codec_id;
        if (!avcodec_find_decoder(codec)) {
            error = path + ": FFmpeg has no decoder for its " + avcodec_get_name(codec) + " stream";
            return false;
        }
    }
    return true;
}

double MediaInput::seconds() const {
    // The container counts in microseconds: 12500000 gives 12.5. An unknown duration is negative
    // and falls through to the streams.
    if (format_->duration > 0) return static_cast<double>(format_->duration) / AV_TIME_BASE;
    double longest = 0;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVStream* stream = format_->streams[i];
        if (stream->duration > 0) longest = std::max(longest, stream->duration * av_q2d(stream->time_base));
    }
    return longest;
}

}  // namespace setup

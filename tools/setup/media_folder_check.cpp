/*
 * Checks a ready media folder in the order video, sound, pictures, and stops at the first file
 * that fails, leaving the reason in error. The two AVI checks open their file through AviFile,
 * which frees the FFmpeg context whichever way the check returns. The video is judged by asking
 * the machine's codecs about its compression, the sound by looking for a packet with data, and a
 * picture by its TGA header and file size.
 */
#include "media_folder_check.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "media/installed_codecs.h"
#include "mediagen/ffmpeg.h"
#include "mediagen/kinds.h"
#include "media_input.h"

namespace setup {

namespace {

namespace fs = std::filesystem;

constexpr size_t tgaHeaderSize = 18;

struct AviFile {
    AVFormatContext* format = nullptr;
    ~AviFile() { avformat_close_input(&format); }

    bool open(const std::string& path, std::string& error) {
        std::error_code failure;
        if (!fs::is_regular_file(path, failure)) {
            error = path + ": is missing";
            return false;
        }
        // Naming the demuxer makes FFmpeg read the file as AVI instead of probing for its kind, so
        // a film in another container is refused even if FFmpeg could play it.
        const int result = avformat_open_input(&format, path.c_str(), av_find_input_format("avi"), nullptr);
        if (result < 0 || avformat_find_stream_info(format, nullptr) < 0) {
            error = path + ": is not an AVI file (" + ffmpegError(result) + ")";
            return false;
        }
        return true;
    }
    int stream(AVMediaType type) const { return av_find_best_stream(format, type, -1, -1, nullptr, 0); }
};

std::string fourCCText(uint32_t code) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
        text += c >= 32 && c < 127 ? c : '?';
    }
    return text;
}

bool checkVideo(const std::string& path, std::string& error) {
    AviFile file;
    if (!file.open(path, error)) return false;
    const int index = file.stream(AVMEDIA_TYPE_VIDEO);
    if (index < 0) {
        error = path + ": has no video stream";
        return false;
    }
    const AVCodecParameters* video = file.format->streams[index]->codecpar;
    BITMAPINFOHEADER in{};
    in.biSize = sizeof in;
    in.biWidth = video->width;
    in.biHeight = video->height;
    in.biPlanes = 1;
    in.biBitCount = 24;
    // The tag as the file carries it, not FFmpeg's codec id: DX50 and XVID share one id there, but
    // are different compressions to a decompressor.
    in.biCompression = video->codec_tag;
    if (!platform::machine().service<platform::InstalledCodecs>().locate(0, &in, nullptr)) {
        error = path + ": no video decompressor of the machine takes its compression \"" +
                fourCCText(video->codec_tag) + "\" (the saver plays MPEG-4 part 2 as DIVX, DX50, XVID or FMP4)";
        return false;
    }
    return true;
}

bool checkSound(const std::string& path, std::string& error) {
    AviFile file;
    if (!file.open(path, error)) return false;
    const int index = file.stream(AVMEDIA_TYPE_AUDIO);
    if (index < 0) {
        error = path + ": has no sound stream";
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    bool heard = false;
    while (!heard && av_read_frame(file.format, packet) >= 0) {
        // A packet with data counts as sound; nothing is decoded. The flag is set before the
        // unref, which resets the packet.
        heard = packet->stream_index == index && packet->size > 0;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (!heard) error = path + ": its sound stream holds no sound";
    return heard;
}

bool checkPicture(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": is missing";
        return false;
    }
    unsigned char header[tgaHeaderSize] = {};
    const bool whole = static_cast<bool>(file.read(reinterpret_cast<char*>(header), sizeof header));
    // Sizes are little-endian: bytes 0x20 0x03 give 32 + 3 * 256 = 800.
    const unsigned width = header[12] | header[13] << 8, height = header[14] | header[15] << 8;
    // Type 2 is uncompressed true colour, type 10 its run-length form; neither needs a colour map.
    if (!whole || header[1] != 0 || (header[2] != 2 && header[2] != 10) || width == 0 || height == 0) {
        error = path + ": is not a true-colour TGA picture";
        return false;
    }
    std::error_code failure;
    const size_t bytesPerPixel = header[16] == 32 ? 4 : 3;
    // For 800 x 600 at 24 bits without an id field this is 18 + 0 + 1440000 = 1440018 bytes. The
    // cast keeps the product out of unsigned int.
    const size_t needed = tgaHeaderSize + header[0] + static_cast<size_t>(width) * height * bytesPerPixel;
    // Only type 2 has a length that follows from the header; run-length data varies with the
    // picture.
    if (header[2] == 2 && fs::file_size(path, failure) < needed) {
        error = path + ": the picture is cut short";
        return false;
    }
    return true;
}

}  // namespace

bool checkMediaFolder(const std::string& folder, std::string& error) {
    av_log_set_level(AV_LOG_QUIET);  // the reasons are said in one line of our own
    std::error_code failure;
    if (!fs::is_directory(folder, failure)) {
        error = "the media folder " + folder + " is not a folder";
        return false;
    }
    if (!checkVideo(folder + "/screen0.dat", error) || !checkSound(folder + "/screen1.dat", error)) return false;
    for (const std::string& name : mediagen::menuPictureNames())
        if (!checkPicture(folder + "/" + name, error)) return false;
    return true;
}

}  // namespace setup

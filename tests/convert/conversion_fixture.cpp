/*
 * Runs the setup program as a shell command against a throwaway machine folder, plays media in a
 * simulated saver session, and measures what was shown and heard. The fixture owns one temporary
 * folder that holds the machine tree, the program file and the captured output, and removes it at
 * the end. Frames from a played session go to the pattern functions, its stereo samples to the
 * frequency scan. The FFmpeg functions read media files directly, without a session.
 */
#include "convert/conversion_fixture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "mediagen/ffmpeg.h"
#include "mediagen/frame_pattern.h"
#include "registry/registry.h"
#include "resources/product.h"
#include "support/frame_number.h"
#include "support/saver_machine.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string. Binary mode keeps the bytes exact for
// comparisons.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ConversionFixture::ConversionFixture() {
    std::string pattern = (fs::temp_directory_path() / "mireval-convert-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own buffer. On failure root
    // stays empty, which the destructor tests before it deletes anything.
    if (::mkdtemp(pattern.data())) root = pattern;
    machine = root + "/machine";
    program = root + "/mireval";
    std::ofstream(program) << "#!/bin/sh\n";
}

ConversionFixture::~ConversionFixture() {
    std::error_code ignored;
    if (!root.empty()) fs::remove_all(root, ignored);
}

// The arguments reach the shell unquoted, so one string can carry several; a path with blanks
// needs its own quotes. Each run overwrites both output files, hence they are read back before
// returning.
SetupRun ConversionFixture::runPlain(const std::string& arguments) {
    const std::string command = "MIREVAL_MACHINE='" + machine + "' '" MIREVAL_SETUP "' " + arguments + " >'" + root +
                                "/out.txt' 2>'" + root + "/err.txt'";
    const int status = std::system(command.c_str());
    SetupRun result;
    // system returns a wait status, not an exit code. Exit 3 gives 3; an end by signal 11 gives
    // 139, as a shell reports it.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readAll(root + "/out.txt");
    result.err = readAll(root + "/err.txt");
    return result;
}

SetupRun ConversionFixture::run(const std::string& arguments) {
    return runPlain("--program '" + program + "' " + arguments);
}

std::string ConversionFixture::installedMedia() const {
    return machine + "/drive_c/Program Files/Lirapix/Screen Savers/Mireval 2";
}

std::map<std::string, std::string> ConversionFixture::machineFiles() const {
    std::map<std::string, std::string> files;
    std::error_code failure;
    // With the error code, a machine folder that does not exist gives an empty map instead of an
    // exception.
    for (const auto& entry : fs::recursive_directory_iterator(machine, failure))
        files[entry.path().string()] = entry.is_regular_file() ? readAll(entry.path().string()) : "<folder>";
    return files;
}

Played playInstalledMedia(const std::string& mediaFolder, size_t frames) {
    SaverMachine sim;
    sim.display.keepFrames = frames + 8;
    sim.audio.present = true;
    // In seconds: 600 / 60 agrees with the stored "Wait time" of 10 minutes below.
    sim.systemSettings.values[platform::SystemSetting::ScreenSaveTimeout] = 600;
    platform::Registry& registry = sim.machine().service<platform::Registry>();
    registry.setString(HKEY_LOCAL_MACHINE, product::settingsKey, "Media path", product::mediaFolder);
    registry.setDword(HKEY_LOCAL_MACHINE, product::settingsKey, "Sound volume", 10000);
    registry.setDword(HKEY_LOCAL_MACHINE, product::settingsKey, "Wait time", 10);
    registry.setString(HKEY_LOCAL_MACHINE, product::settingsKey, "Version", "2.1");
    const fs::path target = fs::path(sim.driveFolder()) / "Program Files/Lirapix/Screen Savers/Mireval 2";
    fs::create_directories(target);
    for (const fs::directory_entry& file : fs::directory_iterator(mediaFolder))
        fs::copy_file(file.path(), target / file.path().filename());
    // Queued before run, which returns only with the session's exit code.
    sim.events.at(frames, platform::sim::SimEvents::key('Q'));
    Played played;
    played.code = sim.run("\"C:\\WINDOWS\\Mireval 2.scr\" /s");
    played.frames.assign(sim.display.frames.begin(), sim.display.frames.end());
    played.heard = sim.audio.heard();
    return played;
}

int frameNumberIn(const platform::sim::CapturedFrame& frame, int x, int y, int width, int height) {
    const int bytes = frame.bitsPerPixel / 8;
    const int pitch = frame.width * bytes;
    // The pitch is the whole frame's, so the reader steps down the frame and not the region. At 24
    // bits and width 640 it is 1920, and the region at x 10, y 2 starts at byte 3870.
    return readFrameNumber(frame.pixels.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytes, width,
                           height, pitch, frame.bitsPerPixel, false);
}

// Mean grey difference per pixel: 0 for a perfect pattern, 255 for an inverted one, about 127 for
// even mid-grey.
double patternError(const platform::sim::CapturedFrame& frame, int number, int x, int y, int width, int height) {
    const uint32_t bits = mediagen::patternBits(static_cast<uint32_t>(number));
    double total = 0;
    for (int cell = 0; cell < mediagen::patternCells; ++cell) {
        const mediagen::CellRect r = mediagen::patternCell(cell, width, height);
        // Bit n decides cell n: with bits 5, cells 0 and 2 are white and the others black.
        const double ideal = (bits >> cell) & 1 ? 255 : 0;
        for (int py = r.y0; py < r.y1; ++py)
            for (int px = r.x0; px < r.x1; ++px) {
                const platform::sim::PixelRgb c = frame.rgb(x + px, y + py);
                total += std::abs((c.red + c.green + c.blue) / 3.0 - ideal);
            }
    }
    return total / (static_cast<double>(width) * height);
}

double dominantFrequency(const std::vector<int16_t>& stereo, int rate) {
    // A second from the middle, scanned with Goertzel's filter.
    const size_t frames = stereo.size() / 2;
    const size_t count = std::min<size_t>(frames, static_cast<size_t>(rate));
    // Three seconds at 44100 give 132300 frames and a start at 44100. A sound shorter than a
    // second is used whole, from 0.
    const size_t from = (frames - count) / 2;
    // Starting below zero lets the first frequency win even on silence or empty input, which
    // therefore gives 50.
    double best = 0, bestPower = -1;
    for (int hz = 50; hz <= 4000; ++hz) {
        const double k = 2 * std::cos(2 * M_PI * hz / rate);
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < count; ++i) {
            // The samples are interleaved, so the even index takes the left channel only.
            const double s = stereo[2 * (from + i)] + k * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        // The squared magnitude at this frequency, from the last two filter states alone.
        const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
        if (power > bestPower) bestPower = power, best = hz;
    }
    return best;
}

std::vector<float> decodedSoundLeft(const std::string& path) {
    std::vector<float> left;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return left;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodec* codec = index < 0 ? nullptr : avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
    // Without an audio stream or a matching decoder this stays null; decoding is skipped and the
    // result is empty.
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto receive = [&] {
        // One packet may yield several frames or none, so this drains the decoder until it has no
        // more to give.
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            for (int i = 0; i < frame->nb_samples; ++i) {
                // Planar formats hold the left channel alone in data[0]; interleaved ones are
                // stepped by two, which presumes stereo. 16-bit samples are scaled to the float
                // range, so 16384 becomes 0.5.
                if (frame->format == AV_SAMPLE_FMT_FLTP) left.push_back(reinterpret_cast<float*>(frame->data[0])[i]);
                else if (frame->format == AV_SAMPLE_FMT_S16P) left.push_back(reinterpret_cast<int16_t*>(frame->data[0])[i] / 32768.0f);
                else if (frame->format == AV_SAMPLE_FMT_S16)
                    left.push_back(reinterpret_cast<int16_t*>(frame->data[0])[2 * i] / 32768.0f);
                else left.push_back(reinterpret_cast<float*>(frame->data[0])[2 * i]);
            }
        }
    };
    if (decoder && avcodec_parameters_to_context(decoder, format->streams[index]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0) receive();
            av_packet_unref(packet);
        }
        // The null packet starts draining: frames the decoder still holds come out in the last
        // receive, else the end of the sound would be lost.
        avcodec_send_packet(decoder, nullptr);
        receive();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return left;
}

int64_t videoFrameCount(const std::string& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
    avformat_find_stream_info(format, nullptr);
    AVPacket* packet = av_packet_alloc();
    int64_t count = 0;
    while (av_read_frame(format, packet) >= 0) {
        // Counts packets without decoding, so it equals the frame count where each packet holds
        // one frame. The comparison adds 1 for video, 0 otherwise.
        count += format->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return count;
}

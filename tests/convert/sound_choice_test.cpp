// The sound of a converted video: the stream a player takes (the default
// one, else the first), at its offset from the pictures (a late start
// keeps its silence in front), and as long as the video, cut or padded
// with silence (a --sound file repeated), so that the picture's and the
// sound's loops stay in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "convert/conversion_fixture.h"
#include "convert/source_files.h"
#include "mediagen/ffmpeg.h"

namespace {

constexpr int trackRate = 44100;

// The left channel of a media file's first sound stream, decoded.
std::vector<float> decodedSound(const std::string& path) {
    std::vector<float> left;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return left;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodec* codec = index < 0 ? nullptr : avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto receive = [&] {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            for (int i = 0; i < frame->nb_samples; ++i) {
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
        avcodec_send_packet(decoder, nullptr);
        receive();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return left;
}

// The number of pictures in the converted video.
int64_t videoFrames(const std::string& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
    avformat_find_stream_info(format, nullptr);
    AVPacket* packet = av_packet_alloc();
    int64_t count = 0;
    while (av_read_frame(format, packet) >= 0) {
        count += format->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return count;
}

// The loudest sample's size in [from, to) seconds.
template <typename Sample>
double peakBetween(const std::vector<Sample>& samples, int channels, double from, double to, double full) {
    const auto a = std::min(samples.size() / channels, static_cast<size_t>(from * trackRate));
    const auto b = std::min(samples.size() / channels, static_cast<size_t>(to * trackRate));
    double peak = 0;
    for (size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(static_cast<double>(samples[i * channels])) / full);
    return peak;
}

SourceVideo toneVideo(double seconds, double soundSeconds) {
    SourceVideo v;
    v.width = 320, v.height = 240, v.fps = 22, v.seconds = seconds;
    v.audioEncoder = "aac";
    v.audioSeconds = soundSeconds;
    return v;
}

struct LengthCase {
    const char* name;
    SourceVideo video;
    double soundFileSeconds;  // above 0: --sound, a FLAC tone this long
    double soundUntil;        // the track holds the tone up to here, silence after
};

const LengthCase lengthCases[] = {
    {"OwnSoundLongerIsCut", toneVideo(2, 3.5), 0, 2},
    {"OwnSoundShorterIsPadded", toneVideo(3, 1), 0, 1},
    {"SeparateSoundLongerIsCut", toneVideo(2, 2), 4, 2},
    {"SeparateSoundShorterIsRepeated", toneVideo(3, 3), 1, 3},
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }

class SoundLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(SoundLength, TheTrackLastsAsLongAsTheVideo) {
    const LengthCase& c = GetParam();
    ConversionFixture setup;
    const std::string source = setup.root + "/in.mkv";
    ASSERT_TRUE(writeSourceVideo(source, c.video));
    std::string options;
    if (c.soundFileSeconds > 0) {
        ASSERT_TRUE(writeSourceSound(setup.root + "/tone.flac", SourceSound{"flac", c.soundFileSeconds, 660}));
        options = " --sound '" + setup.root + "/tone.flac'";
    }
    const SetupRun run = setup.run("--video '" + source + "'" + options);
    ASSERT_EQ(run.code, 0) << run.err;

    const double videoSeconds = static_cast<double>(videoFrames(setup.installedMedia() + "/screen0.dat")) / 22;
    EXPECT_NEAR(videoSeconds, c.video.seconds, 0.1);
    const std::vector<float> track = decodedSound(setup.installedMedia() + "/screen1.dat");
    // The MP3 encoder's delay and last frame add less than 0.06 s.
    EXPECT_NEAR(static_cast<double>(track.size()) / trackRate, videoSeconds, 0.07) << "the track's length";
    EXPECT_GT(peakBetween(track, 1, c.soundUntil - 0.4, c.soundUntil - 0.1, 1.0), 0.3) << "the tone before the end";
    if (c.soundUntil < videoSeconds) {
        EXPECT_LT(peakBetween(track, 1, c.soundUntil + 0.1, videoSeconds, 1.0), 0.01) << "silence after the sound";
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, SoundLength, ::testing::ValuesIn(lengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two sound streams, the second marked default: the second is heard.
TEST(SoundChoice, TheDefaultStreamIsHeard) {
    ConversionFixture setup;
    SourceVideo v = toneVideo(2, -1);
    v.toneHz = 440;
    v.secondToneHz = 660;
    const std::string source = setup.root + "/two.mkv";
    ASSERT_TRUE(writeSourceVideo(source, v));
    const SetupRun run = setup.run("--video '" + source + "'");
    ASSERT_EQ(run.code, 0) << run.err;
    const Played played = playInstalledMedia(setup.installedMedia(), 30);
    ASSERT_GT(played.heard.size(), 44100u);
    EXPECT_NEAR(dominantFrequency(played.heard, trackRate), 660, 3);
}

struct LateCase {
    const char* name;
    const char* file;
};

const LateCase lateCases[] = {{"Matroska", "late.mkv"}, {"Mp4", "late.mp4"}};

void PrintTo(const LateCase& c, std::ostream* out) { *out << c.name; }

class LateSound : public ::testing::TestWithParam<LateCase> {};

// Sound that starts 2 s after the picture is heard 2 s into the play, not
// at its start.
TEST_P(LateSound, KeepsItsOffsetFromThePicture) {
    ConversionFixture setup;
    SourceVideo v = toneVideo(4, 2);
    v.audioDelay = 2;
    const std::string source = setup.root + "/" + GetParam().file;
    ASSERT_TRUE(writeSourceVideo(source, v));
    const SetupRun run = setup.run("--video '" + source + "'");
    ASSERT_EQ(run.code, 0) << run.err;
    const Played played = playInstalledMedia(setup.installedMedia(), 80);
    ASSERT_GT(played.heard.size(), 3u * trackRate * 2) << "3.5 s of play heard";
    EXPECT_LT(peakBetween(played.heard, 2, 0.1, 1.8, 32768.0), 0.01) << "silence before the sound's start";
    EXPECT_GT(peakBetween(played.heard, 2, 2.3, 3.3, 32768.0), 0.2) << "the tone after it";
}

INSTANTIATE_TEST_SUITE_P(Containers, LateSound, ::testing::ValuesIn(lateCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

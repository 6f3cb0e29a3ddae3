// Sound tracks that give little or no PCM: a zeroed MP3 track and PCM data
// shorter than one block give none, so the streaming thread ends after one
// pass over the data instead of converting it without end, and nothing
// plays; a track of one MP3 frame or of one PCM sample gives that per pass
// and plays it in a loop, converted once, not once for every few bytes
// played. Either way the thread's CPU time stays far below the wall time.
#include <gmock/gmock.h>

#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "sound/sound_decoder.h"
#include "sound/sound_streamer.h"
#include "streaming_fixture.h"

namespace {

using sound_test::StreamingTest;

enum class Shape { zeroed, shorterThanOneBlock, oneBlock, oneMp3Frame };

struct SilentCase {
    const char* name;
    const char* fixture;
    Shape shape;
    bool plays;  // the data gives PCM at all
};

// Bytes of the MPEG-1 layer III frame whose header starts `data`.
uint32_t mp3FrameBytes(const BYTE* data, DWORD rate) {
    static const int kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    EXPECT_EQ(data[0], 0xFF);
    EXPECT_EQ(data[1] & 0xFE, 0xFA) << "MPEG-1 layer III";
    const int bitrate = kbps[data[2] >> 4] * 1000;
    return uint32_t(144 * bitrate / int(rate) + ((data[2] >> 1) & 1));
}

void shapeData(Shape shape) {
    SoundDecoder& d = soundDecoder;
    switch (shape) {
    case Shape::zeroed: std::memset(d.soundData, 0, d.soundDataSize); break;
    case Shape::shorterThanOneBlock: d.soundDataSize = d.sourceFormat->nBlockAlign / 2u; break;
    case Shape::oneBlock: d.soundDataSize = d.sourceFormat->nBlockAlign; break;
    case Shape::oneMp3Frame: d.soundDataSize = mp3FrameBytes(d.soundData, d.sourceFormat->nSamplesPerSec); break;
    }
}

std::set<long> threadIds() {
    std::set<long> ids;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ids.insert(std::stol(entry->d_name));
        closedir(tasks);
    }
    return ids;
}

double seconds(clockid_t clock) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0) return -1;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The CPU time of another thread of this process, through the kernel's
// encoding of a per-thread clock; -1 for none (0) or one that has ended.
double threadSeconds(long tid) { return tid == 0 ? -1 : seconds(clockid_t((~tid) << 3) | 6); }

class LittleOrNoPcm : public StreamingTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(LittleOrNoPcm, TheStreamingThreadConvertsNoMoreThanItPlays) {
    const SilentCase& c = GetParam();
    open(c.fixture);
    shapeData(c.shape);
    ASSERT_EQ(initSound(), S_OK);
    const unsigned long long passConversions = (soundDecoder.soundDataSize + 0x7FFF) / 0x8000;
    const unsigned long long before = conversions();

    const std::set<long> others = threadIds();
    if (c.plays) startAndWaitForPlayback();
    else startSound();
    std::vector<long> started;
    for (long id : threadIds())
        if (!others.count(id)) started.push_back(id);
    // Data without PCM may have ended the thread already.
    ASSERT_EQ(started.size(), c.plays ? 1u : started.size()) << "the streaming thread";
    ASSERT_LE(started.size(), 1u);
    const long tid = started.empty() ? 0 : started[0];
    const double wallStart = seconds(CLOCK_MONOTONIC), cpuStart = threadSeconds(tid);

    play(3000);
    // A thread that has ended has no clock any more, and costs nothing.
    const double cpuNow = threadSeconds(tid), wall = seconds(CLOCK_MONOTONIC) - wallStart;
    const double cpu = cpuNow < 0 || cpuStart < 0 ? 0 : cpuNow - cpuStart;
    EXPECT_LT(cpu, wall / 4) << "CPU " << cpu << " s over " << wall << " s";
    if (c.plays) {
        // What was written is at most what was heard and the chunks ahead
        // of it; a conversion gives a chunk or a pass, so at most two
        // conversions per chunk written.
        const unsigned long long made = conversions() - before;
        const size_t chunksWritten = sim.audio.heard().size() * 2 / soundDecoder.convertedChunkSize + 3;
        EXPECT_LE(made, passConversions + 2 * chunksWritten);
        EXPECT_GT(expectHeardLoopOf(referenceConversion()), 10 * referenceConversion().size());
        return;
    }
    // The thread ends by itself after one pass, and nothing more is converted.
    ASSERT_EQ(WaitForSingleObject(soundStreamer.streamThread, 5000), DWORD(WAIT_OBJECT_0));
    const unsigned long long made = conversions() - before;
    EXPECT_LE(made, passConversions);
    play(1000);
    EXPECT_EQ(conversions() - before, made);
    DWORD status = 0;
    soundStreamer.streamBuffer->GetStatus(&status);
    EXPECT_FALSE(status & DSBSTATUS_PLAYING);
    const std::vector<int16_t> heard = sim.audio.heard();
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](int16_t v) { return v == 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, LittleOrNoPcm,
    ::testing::Values(
        SilentCase{"ZeroedMp3", "audio --codec mp3 --rate 44100 --seconds 2", Shape::zeroed, false},
        SilentCase{"PcmShorterThanOneBlock", "audio --codec pcm --rate 44100 --seconds 1", Shape::shorterThanOneBlock,
                   false},
        SilentCase{"OneMp3Frame", "audio --codec mp3 --rate 44100 --seconds 2", Shape::oneMp3Frame, true},
        SilentCase{"OnePcmSample", "audio --codec pcm --rate 44100 --seconds 1", Shape::oneBlock, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The video track: opening (and its failures), the pacing of every fetch on
// the sim's virtual clock, the frames shown across whole loops and their
// wrap, the draw onto the display, and closing with nothing left open.
#include "video/track_player.h"

#include "graphics/display.h"
#include "graphics/frame_buffer.h"
#include "support/frame_number.h"
#include "support/track_fixture.h"

#include <memory>
#include <vector>

namespace {

using video_test::frameNumberOf;

// TearDown closes the track and checks for leaks after every test, including those that stop at a
// failed ASSERT or have already closed the track themselves.
class VideoTrackTest : public video_test::TrackTest {
protected:
    void TearDown() override {
        closeTrack(&track);
        expectNothingOpen();
    }

    // The frame loop's step: on by one frame, back to the start at the end.
    void advance() {
        // The end is exclusive: with 12 frames from 0, stepping on from 11 gives 12, which wraps
        // to 0.
        if (++track.current >= track.end) track.current = track.start;
    }

    // Zeroed so that closeTrack in TearDown finds null handles when a test never opened the track.
    MediaTrack track = {};
};

TEST_F(VideoTrackTest, OpenReadsTheStreamAndStartsAtItsFirstFrame) {
    placeMedia(track, "numbered --frames 12", "screen0.avi");
    // An arbitrary marker: finding 50 again after the open shows that openTrack leaves this field
    // alone.
    track.lastFetchTime = 50;
    ASSERT_EQ(openTrack(&track), S_OK);
    EXPECT_EQ(track.streamInfo.fccType, DWORD(streamtypeVIDEO));
    EXPECT_EQ(track.start, 0);
    EXPECT_EQ(track.length, 12);
    EXPECT_EQ(track.end, 12);
    EXPECT_EQ(track.current, 0);
    EXPECT_NE(track.file, nullptr);
    EXPECT_NE(track.stream, nullptr);
    EXPECT_NE(track.frameDecoder, nullptr);
    EXPECT_NE(track.drawDib, nullptr);
    EXPECT_EQ(track.lastFetchTime, 50u);
}

TEST_F(VideoTrackTest, FileWithoutVideoStreamFails) {
    placeMedia(track, "novideo", "screen0.avi");
    EXPECT_EQ(openTrack(&track), E_FAIL);
    EXPECT_NE(track.file, nullptr);  // left for closeTrack
    EXPECT_EQ(track.stream, nullptr);
}

TEST_F(VideoTrackTest, MissingFileGivesTheOpenErrorUnchanged) {
    pointAtMissingFile(track);
    PAVIFILE direct = nullptr;
    AVIFileInit();
    // The expected error is taken from a direct open of the same path, so the test compares
    // results without fixing a particular HRESULT. The init and exit calls around it are paired,
    // which keeps the library's use count balanced for the leak check.
    HRESULT expected = AVIFileOpenA(&direct, track.playPath, OF_READ, nullptr);
    AVIFileExit();
    ASSERT_LT(expected, 0);
    EXPECT_EQ(openTrack(&track), expected);
    EXPECT_EQ(track.file, nullptr);
}

TEST_F(VideoTrackTest, WithoutDecompressorTheOpenSucceedsAndFetchesReturnNoneAtOnce) {
    // The codec has to go before openTrack, because that is where the track gets its decoder.
    ASSERT_TRUE(codecs().uninstall("divx"));
    placeMedia(track, "numbered --frames 12", "screen0.avi");
    track.lastFetchTime = 50;
    ASSERT_EQ(openTrack(&track), S_OK);
    EXPECT_EQ(track.frameDecoder, nullptr);
    EXPECT_EQ(track.drawDib, nullptr);
    uint32_t before = sim.clock.milliseconds();
    // Three fetches in a row must leave both the clock and the marker value of lastFetchTime as
    // they were.
    for (int i = 0; i < 3; ++i) {
        advance();
        EXPECT_EQ(fetchFrame(&track), nullptr);
    }
    EXPECT_EQ(sim.clock.milliseconds(), before) << "no pacing without a decoder";
    EXPECT_EQ(track.lastFetchTime, 50u);
}

// --- Pacing ------------------------------------------------------------------

struct PacingCase {
    const char* name;
    // What one decode costs on the virtual clock. It is spent only if a decode happens.
    uint32_t decodeMs;
    int32_t current;   // relative to the stream's start
    uint32_t fetchMs;  // how long the whole fetch takes on the clock
    // Expected value of the track's field after the fetch. In these cases it is a duration and not
    // a clock reading: the time spent decoding plus 5, so a 10 ms decode gives 15 and a 120 ms
    // decode gives 125.
    uint32_t lastFetchTime;
    bool decoded;
};

class PacingTest : public VideoTrackTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(PacingTest, EveryFetchLastsAtLeast45Milliseconds) {
    placeMedia(track, "numbered --frames 12", "screen0.avi");
    ASSERT_EQ(openTrack(&track), S_OK);
    int decodes = 0;
    // The hook and the decode cost are set after openTrack, so any decoding done while opening is
    // neither counted nor charged.
    timing().onDecode = [&](long) { ++decodes; };
    timing().decodeCostMs = GetParam().decodeMs;
    track.current = track.start + GetParam().current;

    uint32_t before = sim.clock.milliseconds();
    BITMAPINFOHEADER* frame = fetchFrame(&track);
    EXPECT_EQ(sim.clock.milliseconds() - before, GetParam().fetchMs);
    EXPECT_EQ(track.lastFetchTime, GetParam().lastFetchTime);
    EXPECT_EQ(decodes, GetParam().decoded ? 1 : 0);
    EXPECT_EQ(frame != nullptr, GetParam().decoded);
    EXPECT_EQ(track.current, track.start + GetParam().current) << "the fetch does not move current";
}

// The cases sit on both sides of the 45 ms floor: a 44 ms decode still waits 1 ms, a 45 ms decode
// waits none, and 120 ms is not shortened or extended. In the last case current lies one before
// the start, so the 30 ms cost is never spent; the whole 45 ms is waiting and lastFetchTime is 0 +
// 5.
INSTANTIATE_TEST_SUITE_P(
    Clock, PacingTest,
    ::testing::Values(PacingCase{"TenMillisecondDecodeWaits35", 10, 1, 45, 15, true},
                      PacingCase{"InstantDecodeWaits45", 0, 1, 45, 5, true},
                      PacingCase{"FortyFourWaitsOne", 44, 1, 45, 49, true},
                      PacingCase{"FortyFiveDoesNotWait", 45, 1, 45, 50, true},
                      PacingCase{"SlowDecodeAddsNoWait", 120, 1, 120, 125, true},
                      PacingCase{"BeforeTheStartNoDecodeButPaced", 30, -1, 45, 5, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoTrackTest, ClockWrapStillPacesTheFetch) {
    placeMedia(track, "numbered --frames 12", "screen0.avi");
    ASSERT_EQ(openTrack(&track), S_OK);
    // The clock starts 4 ms before it wraps. The 10 ms decode ends at 6 and the paced fetch at 41,
    // so the elapsed time comes out right only with unsigned 32-bit subtraction. The field still
    // holds 15, as it does without a wrap.
    sim.clock.setNow(0xFFFFFFFFu - 3);
    timing().decodeCostMs = 10;
    fetchFrame(&track);
    EXPECT_EQ(track.lastFetchTime, 15u);
    EXPECT_EQ(sim.clock.milliseconds(), uint32_t(0xFFFFFFFFu - 3 + 45));
}

// --- The frames shown ---------------------------------------------------------

struct LoopCase {
    const char* name;
    const char* fixture;
    int frames;
};

class FrameLoopOrderTest : public VideoTrackTest, public ::testing::WithParamInterface<LoopCase> {};

// As the frame loop drives it: start + 1 first, on to the end, then the
// start again; each fetched frame is the frame at `current`, in the
// FrameBuffer's exact layout.
TEST_P(FrameLoopOrderTest, EveryFetchShowsTheFrameAtCurrentAcrossTheWrap) {
    placeMedia(track, GetParam().fixture, "screen0.avi");
    ASSERT_EQ(openTrack(&track), S_OK);
    ASSERT_EQ(track.length, GetParam().frames);
    std::vector<int> shown;
    // Two whole loops and three more fetches. With 14 frames that is 31 passes, showing 1 to 13,
    // then 0 to 13, then 0 to 3, which crosses the wrap twice.
    for (int pass = 0; pass < 2 * GetParam().frames + 3; ++pass) {
        advance();
        BITMAPINFOHEADER* frame = fetchFrame(&track);
        ASSERT_NE(frame, nullptr) << "pass " << pass;
        // Checked before the number is read, since a frame of another layout could not go into the
        // FrameBuffer.
        ASSERT_TRUE(frameFitsBuffer(frame));
        shown.push_back(frameNumberOf(frame));
    }
    std::vector<int> expected;
    for (int pass = 0; pass < 2 * GetParam().frames + 3; ++pass) expected.push_back((pass + 1) % GetParam().frames);
    EXPECT_EQ(shown, expected);
}

// The same 14 pictures are stored in three ways, because B-frames are coded in an order other than
// the one shown and packing puts more than one picture in a chunk. With a single frame, advance()
// goes from 0 to 1 and straight back, so all five passes expect frame 0.
INSTANTIATE_TEST_SUITE_P(Videos, FrameLoopOrderTest,
                         ::testing::Values(LoopCase{"Plain", "numbered --frames 14 --gop 5 --size 800x600", 14},
                                           LoopCase{"BFrames", "numbered --frames 14 --gop 5 --bframes --size 800x600", 14},
                                           LoopCase{"PackedBFrames", "numbered --frames 14 --gop 5 --packed --size 800x600", 14},
                                           LoopCase{"SingleFrame", "numbered --frames 1 --size 800x600", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Drawing ----------------------------------------------------------------------

TEST_F(VideoTrackTest, DrawnFrameReachesTheScreenThroughTheBackBuffer) {
    placeMedia(track, "numbered --frames 6 --size 800x600", "screen0.avi");
    ASSERT_EQ(openTrack(&track), S_OK);
    // The window handle is just a number; no window is created for it.
    ASSERT_EQ(openDisplay(reinterpret_cast<HWND>(uintptr_t(0x2000)), 800, 600, 32), DD_OK);
    auto buffer = std::make_unique<FrameBuffer>();
    initFrameBuffer(buffer.get());

    // A frame other than the first, set directly without stepping, so that the number read back
    // from the screen identifies this very fetch.
    track.current = 4;
    ASSERT_TRUE(copyFrameIntoBuffer(buffer.get(), fetchFrame(&track)));
    HDC dc = nullptr;
    ASSERT_EQ(display.backBuffer->GetDC(&dc), DD_OK);
    RECT destination = {0, 0, 800, 600};
    drawFrame(dc, &destination, &buffer->header, &track);
    drawFrame(dc, &destination, nullptr, &track);  // nothing to draw
    // The DC has to be released before the flip, since DirectDraw does not flip a surface while
    // its DC is held.
    display.backBuffer->ReleaseDC(dc);
    ASSERT_EQ(display.primary->Flip(nullptr, 0), DD_OK);

    ASSERT_FALSE(sim.display.frames.empty());
    const platform::sim::CapturedFrame& screen = sim.display.frames.back();
    // Reading 4 here also shows that the second draw, with a null header, left the first picture
    // in place.
    EXPECT_EQ(readFrameNumber(screen.pixels.data(), screen.width, screen.height, screen.width * 4, 32, false), 4);
    closeDisplay();
}

// --- Closing ------------------------------------------------------------------------

TEST_F(VideoTrackTest, CloseReleasesEveryHandleAndClearsIt) {
    placeMedia(track, "numbered --frames 6", "screen0.avi");
    ASSERT_EQ(openTrack(&track), S_OK);
    // Kept aside because closeTrack nulls the field. The old handle is needed below to show that
    // DrawDib no longer knows it.
    HDRAWDIB drawDib = track.drawDib;
    closeTrack(&track);
    EXPECT_EQ(track.file, nullptr);
    EXPECT_EQ(track.stream, nullptr);
    EXPECT_EQ(track.frameDecoder, nullptr);
    EXPECT_EQ(track.drawDib, nullptr);
    EXPECT_FALSE(DrawDibClose(drawDib)) << "already closed";
    expectNothingOpen();
}

TEST_F(VideoTrackTest, CloseOfATrackNeverOpenedIsHarmless) {
    // Closing twice in a row, with a third close in TearDown, covers a track whose handles were
    // null from the start.
    closeTrack(&track);
    closeTrack(&track);
    expectNothingOpen();
}

}  // namespace

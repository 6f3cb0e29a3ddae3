// The decompressor probe: true exactly when the table's decompressor is
// installed, with nothing left open either way.
#include "video/video_decoder_probe.h"

#include "support/track_fixture.h"

namespace {

class VideoDecoderProbeTest : public video_test::TrackTest {};

TEST_F(VideoDecoderProbeTest, TheTableHasTheOneDivxRow) {
    ASSERT_EQ(std::size(videoDecoderTable), 1u);
    // The four letters are packed with the first in the lowest byte, so on a little-endian machine
    // they lie in memory as "divx", the order mmioFOURCC also gives.
    EXPECT_EQ(videoDecoderTable[0].handler, DWORD('d' | 'i' << 8 | 'v' << 16 | 'x' << 24));
    EXPECT_EQ(videoDecoderTable[0].compression, videoDecoderTable[0].handler);
}

TEST_F(VideoDecoderProbeTest, FindsTheInstalledDecompressorAndClosesIt) {
    // Guards the premise: without the codec installed, the probe's result would say nothing about
    // finding it.
    ASSERT_TRUE(codecs().installed("divx"));
    EXPECT_TRUE(probeVideoDecoder(videoDecoderTable[0].handler, videoDecoderTable[0].compression));
    EXPECT_EQ(codecs().openCount(), 0u);
}

TEST_F(VideoDecoderProbeTest, MissingDecompressorIsReportedAndNothingIsLeftOpen) {
    // The failed probe must leave the count of open codecs at zero too, just as the successful one
    // does.
    ASSERT_TRUE(codecs().uninstall("divx"));
    EXPECT_FALSE(probeVideoDecoder(videoDecoderTable[0].handler, videoDecoderTable[0].compression));
    EXPECT_EQ(codecs().openCount(), 0u);
}

TEST_F(VideoDecoderProbeTest, CompressionNoDecompressorKnowsIsReported) {
    // Handler and compression are both unknown here, so the probe fails although no codec was
    // uninstalled.
    EXPECT_FALSE(probeVideoDecoder(mmioFOURCC('z', 'z', 'z', 'z'), mmioFOURCC('z', 'z', 'z', 'z')));
    EXPECT_EQ(codecs().openCount(), 0u);
}

}  // namespace

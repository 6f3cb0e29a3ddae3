// The FrameBuffer's layout and the copy of decoded frames into it: only a
// frame of exactly its layout is copied; any other is skipped whole.
#include "graphics/frame_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The expected numbers come from 800 x 600 at 24 bits: a row takes 800 * 3 = 2400 bytes, already a
// multiple of 4 and so without padding, and 600 rows take 1440000. The pixels therefore start
// right after the 40-byte header, the tail starts at 40 + 1440000 = 1440040, and the remaining 8
// bytes bring the size to 1440048.
TEST(FrameBufferLayout, IsAPackedDibWithASpareTail) {
    EXPECT_EQ(frameBufferSize, 1440048u);
    EXPECT_EQ(offsetof(FrameBuffer, pixels), 40u);
    EXPECT_EQ(offsetof(FrameBuffer, spareTail), 1440040u);
    auto buffer = std::make_unique<FrameBuffer>();
    initFrameBuffer(buffer.get());
    EXPECT_TRUE(frameFitsBuffer(&buffer->header));
    EXPECT_EQ(buffer->header.biPlanes, 1);
}

// A decoded frame: header, then enough rows for whatever it claims (and at
// least the 800 x 600 x 24 the buffer holds), all bytes 0x5A.
struct DecodedFrame {
    // This initializer runs before the constructor body, so the 0x5A fill comes first and the
    // header is then written over its first 40 bytes.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(sizeof(BITMAPINFOHEADER) + framePixelBytes, 0x5A);
    // Points into the vector itself, so a test that edits a field changes the frame passed to the
    // copy.
    BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }

    DecodedFrame() {
        BITMAPINFOHEADER h = {};
        h.biSize = 40;
        h.biWidth = 800;
        h.biHeight = 600;
        h.biPlanes = 1;
        h.biBitCount = 24;
        h.biCompression = BI_RGB;
        h.biSizeImage = framePixelBytes;
        std::memcpy(bytes.data(), &h, sizeof h);
    }
};

class CopyFrameTest : public ::testing::Test {
protected:
    void SetUp() override { initFrameBuffer(buffer.get()); }
    std::unique_ptr<FrameBuffer> buffer = std::make_unique<FrameBuffer>();
};

TEST_F(CopyFrameTest, ExactFrameIsCopiedWhole) {
    DecodedFrame frame;
    // The header comparison below includes this 0, so the frame's header has to arrive unaltered.
    frame.header()->biSizeImage = 0;  // not looked at
    ASSERT_TRUE(copyFrameIntoBuffer(buffer.get(), frame.header()));
    EXPECT_EQ(std::memcmp(&buffer->header, frame.header(), 40), 0);
    EXPECT_EQ(buffer->pixels[0], 0x5A);
    EXPECT_EQ(buffer->pixels[framePixelBytes - 1], 0x5A);
    // The frame's storage ends with its pixels. Copying sizeof(FrameBuffer) bytes would read past
    // it, so the tail has to keep its zeros.
    for (BYTE tail : buffer->spareTail) EXPECT_EQ(tail, 0);
}

// One way to spoil an otherwise exact header. Each case changes a single field, so a failing case
// names the check that let it through.
struct OddFrame {
    const char* name;
    std::function<void(BITMAPINFOHEADER&)> change;
};

class OddFrameTest : public CopyFrameTest, public ::testing::WithParamInterface<OddFrame> {};

TEST_P(OddFrameTest, IsSkippedAndTheBufferKeepsItsFrame) {
    DecodedFrame frame;
    GetParam().change(*frame.header());
    // Kept on the heap because a FrameBuffer is about 1.4 MB, too much for a default stack.
    auto before = std::make_unique<FrameBuffer>();
    std::memcpy(before.get(), buffer.get(), sizeof(FrameBuffer));
    EXPECT_FALSE(copyFrameIntoBuffer(buffer.get(), frame.header()));
    EXPECT_EQ(std::memcmp(before.get(), buffer.get(), sizeof(FrameBuffer)), 0);
}

// Smaller pictures are refused as well as larger ones, since the match must be exact. A negative
// height marks a DIB stored top row first.
INSTANTIATE_TEST_SUITE_P(
    Headers, OddFrameTest,
    ::testing::Values(OddFrame{"LongerHeader", [](BITMAPINFOHEADER& h) { h.biSize = 124; }},
                      OddFrame{"Narrower", [](BITMAPINFOHEADER& h) { h.biWidth = 640; }},
                      OddFrame{"Wider", [](BITMAPINFOHEADER& h) { h.biWidth = 1024; }},
                      OddFrame{"Taller", [](BITMAPINFOHEADER& h) { h.biHeight = 768; }},
                      OddFrame{"TopDown", [](BITMAPINFOHEADER& h) { h.biHeight = -600; }},
                      OddFrame{"ThirtyTwoBits", [](BITMAPINFOHEADER& h) { h.biBitCount = 32; }},
                      OddFrame{"EightBitsWithPalette", [](BITMAPINFOHEADER& h) { h.biBitCount = 8; }},
                      OddFrame{"BitFields", [](BITMAPINFOHEADER& h) { h.biCompression = BI_BITFIELDS; }},
                      OddFrame{"Compressed", [](BITMAPINFOHEADER& h) { h.biCompression = mmioFOURCC('d', 'i', 'v', 'x'); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A null frame counts as no frame: the copy returns false and the buffer keeps a valid header.
TEST_F(CopyFrameTest, NoFrameIsSkipped) {
    EXPECT_FALSE(copyFrameIntoBuffer(buffer.get(), nullptr));
    EXPECT_TRUE(frameFitsBuffer(&buffer->header));
}

}  // namespace

// The TGA loader over files on a sim machine's drive: row order, pixel
// conversion with the matting undone, run-length packets, refused kinds, and
// files that end early or claim more than they hold.
#include "graphics/tga_loader.h"

#include "sim/sim_machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The defaults describe a 1 x 1 uncompressed 32-bit picture, so a test names only what it changes.
// Designated initializers must follow the declaration order, so moving a field can break the tests
// that set several.
struct TgaHeaderFields {
    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    uint8_t imageType = 2;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t pixelDepth = 32;
    uint8_t descriptor = 0x08;
};

Bytes tgaHeader(const TgaHeaderFields& f) {
    Bytes header(18, 0);
    header[0] = f.idLength;
    header[1] = f.colourMapType;
    header[2] = f.imageType;
    // Non-zero on purpose: a loader that used these bytes would give a different result in the
    // tests below.
    header[3] = 0x11;  // colour-map fields and origins: ignored
    header[8] = 0x22;
    // Sizes are stored low byte first: a width of 200 becomes C8 00 and 4096 becomes 00 10.
    header[12] = uint8_t(f.width);
    header[13] = uint8_t(f.width >> 8);
    header[14] = uint8_t(f.height);
    header[15] = uint8_t(f.height >> 8);
    header[16] = f.pixelDepth;
    header[17] = f.descriptor;
    return header;
}

// Lets a test write a file as header + id + pixels. The left side is taken by value, so the named
// pieces stay unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One stored pixel value: blue, green, red, then alpha for 32-bit files.
Bytes bgra(uint8_t b, uint8_t g, uint8_t r, uint8_t a) { return {b, g, r, a}; }

// Builds the loader's pixel word, with red in the top byte and alpha in the lowest. The arguments
// run red to blue, the reverse of bgra(): stored bytes 10, 20, 30 are expected as word(30, 20, 10,
// 255), which is 1E140AFF.
uint32_t word(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | a;
}

class TgaLoaderTest : public ::testing::Test {
protected:
    // Writes the bytes as C:\pic.dat and loads it.
    HRESULT load(const Bytes& file) {
        // The temporary stream is closed by the end of this statement, so the loader sees the
        // complete file.
        std::ofstream(sim.driveFolder() + "/pic.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        return loadTga(&image, "C:\\pic.dat");
    }

    // Row 0 is the top row of the picture, whatever order the file stores its rows in.
    uint32_t at(uint32_t column, uint32_t row) const { return image.pixels[row * image.width + column]; }

    // These are the values of a freshly made Image, so they hold only if the loader refused the
    // file before storing any header field.
    void expectUntouched() const {
        EXPECT_EQ(image.translucent, 0);
        EXPECT_EQ(image.width, 0u);
        EXPECT_EQ(image.height, 0u);
        EXPECT_EQ(image.bitsPerPixel, 0u);
        EXPECT_EQ(image.pixels, nullptr);
    }

    platform::sim::SimMachine sim;
    Image image;
};

// Four distinct opaque pixel values, in file order.
Bytes fourPixels() {
    return bgra(1, 0, 0, 255) + bgra(2, 0, 0, 255) + bgra(3, 0, 0, 255) + bgra(4, 0, 0, 255);
}

// The first two stored values belong in the lower row, so they are expected in row 1 and the last
// two in row 0.
TEST_F(TgaLoaderTest, BottomRowFirstByDefault) {
    ASSERT_EQ(load(tgaHeader({.width = 2, .height = 2, .descriptor = 0x08}) + fourPixels()), S_OK);
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.bitsPerPixel, 32u);
    EXPECT_EQ(at(0, 1), word(0, 0, 1, 255));
    EXPECT_EQ(at(1, 1), word(0, 0, 2, 255));
    EXPECT_EQ(at(0, 0), word(0, 0, 3, 255));
    EXPECT_EQ(at(1, 0), word(0, 0, 4, 255));
}

// 0x28 is the row-order bit 0x20 plus the 8 alpha bits that the default 0x08 states.
TEST_F(TgaLoaderTest, DescriptorBit5MeansTopRowFirst) {
    ASSERT_EQ(load(tgaHeader({.width = 2, .height = 2, .descriptor = 0x28}) + fourPixels()), S_OK);
    EXPECT_EQ(at(0, 0), word(0, 0, 1, 255));
    EXPECT_EQ(at(1, 0), word(0, 0, 2, 255));
    EXPECT_EQ(at(0, 1), word(0, 0, 3, 255));
}

// 0x10 asks for columns from right to left, yet the first stored value is still expected in column
// 0.
TEST_F(TgaLoaderTest, RightToLeftBitIsIgnored) {
    ASSERT_EQ(load(tgaHeader({.width = 2, .height = 2, .descriptor = 0x10}) + fourPixels()), S_OK);
    EXPECT_EQ(at(0, 1), word(0, 0, 1, 255));
    EXPECT_EQ(at(1, 1), word(0, 0, 2, 255));
}

TEST_F(TgaLoaderTest, TwentyFourBitPixelsAreOpaque) {
    ASSERT_EQ(load(tgaHeader({.width = 2, .height = 1, .pixelDepth = 24}) + Bytes{10, 20, 30, 40, 50, 60}), S_OK);
    EXPECT_EQ(at(0, 0), word(30, 20, 10, 255));
    EXPECT_EQ(at(1, 0), word(60, 50, 40, 255));
    EXPECT_EQ(image.translucent, 0);
}

// A depth of 16 is kept in the image as stated, but each pixel still takes three bytes from the
// file: the second one starts at 40, not at 30.
TEST_F(TgaLoaderTest, OtherDepthsAreReadAsThreeBytes) {
    ASSERT_EQ(load(tgaHeader({.width = 2, .height = 1, .pixelDepth = 16}) + Bytes{10, 20, 30, 40, 50, 60}), S_OK);
    EXPECT_EQ(image.bitsPerPixel, 16u);
    EXPECT_EQ(at(1, 0), word(60, 50, 40, 255));
}

// With alpha a, each channel c becomes ((c - (255 - a)) mod 256) * 255 / a, cut to its low byte;
// the alpha itself is kept. For HalfAlpha 255 - 128 = 127 is subtracted: blue 255 gives 128 * 255
// / 128 = 255, green 191 gives 64 * 255 / 128 = 127, and red 127 gives 0. Alpha 0 cannot be a
// divisor, so those bytes pass through.
struct ConversionCase {
    const char* name;
    Bytes stored;  // blue, green, red, alpha
    uint32_t expected;
};

class TgaConversionTest : public TgaLoaderTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(TgaConversionTest, MattingOverWhiteIsUndone) {
    ASSERT_EQ(load(tgaHeader({}) + GetParam().stored), S_OK);
    EXPECT_EQ(at(0, 0), GetParam().expected) << std::hex << at(0, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, TgaConversionTest,
    ::testing::Values(ConversionCase{"HalfAlpha", bgra(255, 191, 127, 128), 0x007FFF80u},
                      // (64 - 127) mod 256 = 193; 193 * 255 / 128 = 384; low byte 128.
                      ConversionCase{"ChannelBelowTheMatteWraps", bgra(64, 255, 255, 128), word(255, 255, 128, 128)},
                      ConversionCase{"AlphaZeroKeepsTheBytes", bgra(12, 34, 56, 0), word(56, 34, 12, 0)},
                      ConversionCase{"AlphaOpaqueKeepsTheBytes", bgra(12, 34, 56, 255), word(56, 34, 12, 255)},
                      // Alpha 1: 254 -> 0, 255 -> 255, 0 -> (2 * 255) low byte 254.
                      ConversionCase{"AlphaOne", bgra(254, 255, 0, 1), word(254, 255, 0, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

// The one pixel that is not opaque comes last, so the flag cannot be decided from the first pixel
// alone.
TEST_F(TgaLoaderTest, TranslucentIsSetByAnyPixelNotOpaque) {
    ASSERT_EQ(load(tgaHeader({.width = 3}) + bgra(0, 0, 0, 255) + bgra(0, 0, 0, 255) + bgra(0, 0, 0, 0)), S_OK);
    EXPECT_EQ(image.translucent, 1);
}

// The top bit of a packet header marks a run and the low seven bits hold the count less one: 0x85
// is a run of 5 + 1 = 6.
TEST_F(TgaLoaderTest, RunPacketRepeatsOneValue) {
    ASSERT_EQ(load(tgaHeader({.imageType = 10, .width = 6}) + Bytes{0x85} + bgra(1, 2, 3, 255)), S_OK);
    for (uint32_t c = 0; c < 6; ++c) EXPECT_EQ(at(c, 0), word(3, 2, 1, 255)) << c;
}

// 0x02 has no top bit, so 2 + 1 = 3 separate values follow. 0x80 is then a run of one, which fills
// the fourth column.
TEST_F(TgaLoaderTest, RawPacketCarriesItsValues) {
    ASSERT_EQ(load(tgaHeader({.imageType = 10, .width = 4}) + Bytes{0x02} + bgra(1, 0, 0, 255) +
                   bgra(2, 0, 0, 255) + bgra(3, 0, 0, 255) + Bytes{0x80} + bgra(9, 0, 0, 255)),
              S_OK);
    EXPECT_EQ(at(0, 0), word(0, 0, 1, 255));
    EXPECT_EQ(at(2, 0), word(0, 0, 3, 255));
    EXPECT_EQ(at(3, 0), word(0, 0, 9, 255));
}

// A packet that runs past the end of its row is cut there; the next row
// starts with the next packet in the file.
TEST_F(TgaLoaderTest, PacketsPastTheRowEndAreCutThere) {
    Bytes run = Bytes{0x84} + bgra(7, 0, 0, 255);  // 5 pixels into a row of 3
    // Four values for a row of three. The fourth is not stored but must still be read, or its
    // first byte would be taken for the next packet header.
    Bytes raw = Bytes{0x03} + bgra(1, 0, 0, 255) + bgra(2, 0, 0, 255) + bgra(3, 0, 0, 255) + bgra(4, 0, 0, 255);
    Bytes last = Bytes{0x82} + bgra(8, 0, 0, 255);
    ASSERT_EQ(load(tgaHeader({.imageType = 10, .width = 3, .height = 3, .descriptor = 0x28}) + run + raw + last),
              S_OK);
    // The two surplus pixels of the run must not spill into row 1, which begins with the raw
    // packet's first value.
    for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(at(c, 0), word(0, 0, 7, 255));
    EXPECT_EQ(at(0, 1), word(0, 0, 1, 255));
    EXPECT_EQ(at(2, 1), word(0, 0, 3, 255));
    for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(at(c, 2), word(0, 0, 8, 255));
}

TEST_F(TgaLoaderTest, ImageIdIsSkipped) {
    // The id lies between the header and the pixels, so failing to skip it would turn AB bytes
    // into the picture.
    Bytes id(12, 0xAB);
    ASSERT_EQ(load(tgaHeader({.idLength = 12}) + id + bgra(5, 6, 7, 255)), S_OK);
    EXPECT_EQ(at(0, 0), word(7, 6, 5, 255));
}

// Bytes past the end of the file read as 255. The second pixel has only blue 9 and green 9, so its
// red and alpha become 255; the third is missing altogether and comes out white. With alpha 255
// the conversion leaves these values alone.
TEST_F(TgaLoaderTest, FileEndingEarlyGivesOpaqueWhite) {
    ASSERT_EQ(load(tgaHeader({.width = 3, .descriptor = 0x28}) + bgra(1, 2, 3, 255) + Bytes{9, 9}), S_OK);
    EXPECT_EQ(at(0, 0), word(3, 2, 1, 255));
    EXPECT_EQ(at(1, 0), word(255, 9, 9, 255));
    EXPECT_EQ(at(2, 0), 0xFFFFFFFFu);
}

// A missing packet header reads as FF, which is a run of 127 + 1 = 128 pixels whose value is also
// all 255. Each row of 200 takes one run of 128 and 72 pixels of a second, which is cut at the
// row's end.
TEST_F(TgaLoaderTest, MissingPacketHeaderIsARunOf128White) {
    ASSERT_EQ(load(tgaHeader({.imageType = 10, .width = 200, .height = 2})), S_OK);
    for (uint32_t i = 0; i < 400; ++i) ASSERT_EQ(image.pixels[i], 0xFFFFFFFFu) << i;
}

// The cases separate the two reasons for refusal: type 2 with a colour map fails by its map flag
// alone, and types 3, 9 and 11 without one fail by their type alone.
struct RefusedCase {
    const char* name;
    uint8_t colourMapType;
    uint8_t imageType;
};

class TgaRefusedTest : public TgaLoaderTest, public ::testing::WithParamInterface<RefusedCase> {};

// The pixel bytes are present in the file, so the refusal comes from the kind and not from missing
// data.
TEST_P(TgaRefusedTest, UnsupportedKindsFailAndLeaveTheImageAlone) {
    TgaHeaderFields fields;
    fields.colourMapType = GetParam().colourMapType;
    fields.imageType = GetParam().imageType;
    EXPECT_EQ(load(tgaHeader(fields) + bgra(1, 2, 3, 4)), E_FAIL);
    expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Kinds, TgaRefusedTest,
                         ::testing::Values(RefusedCase{"ColourMapped", 1, 1}, RefusedCase{"GreyScale", 0, 3},
                                           RefusedCase{"TrueColourWithColourMap", 1, 2},
                                           RefusedCase{"RunLengthColourMapped", 0, 9},
                                           RefusedCase{"RunLengthGrey", 0, 11}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TgaLoaderTest, MissingFileFails) {
    EXPECT_EQ(loadTga(&image, "C:\\nothing.dat"), E_FAIL);
    expectUntouched();
}

// Beyond 16M pixels the picture is refused as if its pixels could not be
// allocated: the header's fields are kept, the pixels stay null.
TEST_F(TgaLoaderTest, HugeDimensionsAreRefusedWithoutAllocating) {
    // 65535 * 65535 pixels at 4 bytes each is over 17 billion bytes, more than a 32-bit size can
    // hold, so the limit has to be checked before a byte count is worked out.
    EXPECT_EQ(load(tgaHeader({.width = 65535, .height = 65535})), E_FAIL);
    EXPECT_EQ(image.width, 65535u);
    EXPECT_EQ(image.height, 65535u);
    EXPECT_EQ(image.pixels, nullptr);
}

// 4096 * 4096 = 16777216 pixels is exactly the limit, which must still be accepted. There are no
// packets, so the whole picture is filled by runs made from missing bytes; checking the first and
// last pixel shows that the filling reaches the end.
TEST_F(TgaLoaderTest, LargestAllowedPictureFromAnEmptyBodyIsWhite) {
    ASSERT_EQ(load(tgaHeader({.imageType = 10, .width = 4096, .height = 4096})), S_OK);
    EXPECT_EQ(image.pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(image.pixels[4096u * 4096u - 1], 0xFFFFFFFFu);
}

// A file shorter than its header reads 255 for the missing header bytes:
// here width and height become 65535 and the picture is refused.
TEST_F(TgaLoaderTest, FileShorterThanItsHeaderIsRefused) {
    // The five bytes give no id, no colour map and type 2, so the kind is accepted and the refusal
    // comes from the size. Header fields may already be stored by then, so only the pixels are
    // checked.
    EXPECT_EQ(load(Bytes{0, 0, 2, 0, 0}), E_FAIL);
    EXPECT_EQ(image.pixels, nullptr);
}

TEST_F(TgaLoaderTest, EmptyFileIsRefused) {
    EXPECT_EQ(load(Bytes{}), E_FAIL);  // colour-map type 255
    // Unlike a file of five bytes, an empty one already fails on its kind, before the image is
    // changed.
    expectUntouched();
}

}  // namespace

// The blend: exact per-channel arithmetic, the clamping of the part drawn, the
// bottom-up addressing of the FrameBuffer, and the vectorised kernel giving
// the plain kernel's bytes.
#include "graphics/blend.h"
#include "graphics/blend_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// Tests the blend on a fresh frame of zero bytes, first through the public calls and then by
// running the AVX2 and AVX-512 row kernels beside the plain one. Images are made of words with red
// in the top byte and alpha in the lowest, while the frame stores blue, green, red bytes with its
// bottom row first. The BlendTest helpers hide that difference, so tests can speak of design
// coordinates that start at the top left. Arithmetic is checked against worked values for the
// default path. The vector kernels are only required to give the plain kernel's bytes, so a change
// to the arithmetic must be made in all three.
uint32_t pixelWord(BYTE red, BYTE green, BYTE blue, BYTE alpha) {
    return uint32_t(red) << 24 | uint32_t(green) << 16 | uint32_t(blue) << 8 | alpha;
}

// An image owning a copy of the given pixels.
std::unique_ptr<Image> makeImage(uint32_t width, uint32_t height, uint32_t fill) {
    auto image = std::make_unique<Image>();
    image->width = width;
    image->height = height;
    image->bitsPerPixel = 32;
    // Widening to size_t before multiplying keeps the byte count from wrapping at 32 bits.
    image->pixels = static_cast<uint32_t*>(std::malloc(size_t(width) * height * 4));
    for (size_t i = 0; i < size_t(width) * height; ++i) image->pixels[i] = fill;
    return image;
}

class BlendTest : public ::testing::Test {
protected:
    void SetUp() override {
        initFrameBuffer(buffer.get());
        fillFrame(0);
    }

    // One byte value goes into each channel of each pixel, so neither row order nor channel order
    // matters to this or to frameIs.
    void fillFrame(BYTE value) { std::memset(buffer->pixels, value, framePixelBytes); }

    // Channel 0 blue, 1 green, 2 red of design pixel (x, y).
    BYTE channel(int x, int y, int index) const {
        // Rows are stored bottom up: design row 0 is memory row 599, and pixel (5, 7) starts 15
        // bytes into row 592. There is no range check, so x and y must lie inside the frame.
        return buffer->pixels[(frameHeight - 1 - y) * frameRowBytes + x * 3 + index];
    }

    // Scanning the whole frame also finds a pixel drawn in the wrong place, which looking only at
    // the target would miss.
    bool frameIs(BYTE value) const {
        for (uint32_t i = 0; i < framePixelBytes; ++i)
            if (buffer->pixels[i] != value) return false;
        return true;
    }

    std::unique_ptr<FrameBuffer> buffer = std::make_unique<FrameBuffer>();
};

TEST_F(BlendTest, EmptyPartLeavesTheFrameUnchanged) {
    auto image = makeImage(4, 4, pixelWord(255, 255, 255, 255));
    // The last two arguments are the part's width and height. Each is zero in turn, since either
    // alone makes the part empty.
    blendImagePart(image.get(), buffer.get(), 255, 10, 10, 0, 4);
    blendImagePart(image.get(), buffer.get(), 255, 10, 10, 4, 0);
    EXPECT_TRUE(frameIs(0));
}

TEST_F(BlendTest, GlobalAlphaZeroChangesNothing) {
    auto image = makeImage(8, 8, pixelWord(255, 255, 255, 255));
    blendImage(image.get(), buffer.get(), 0, 0, 0);
    EXPECT_TRUE(frameIs(0));
}

TEST_F(BlendTest, TransparentPixelLeavesDestinationWhateverItsColour) {
    // The colour is full white with alpha 0, so any leak of colour past the alpha would show on
    // the black frame.
    auto image = makeImage(16, 2, pixelWord(255, 255, 255, 0));
    blendImage(image.get(), buffer.get(), 255, 100, 100);
    EXPECT_TRUE(frameIs(0));
}

// One blend of a single channel value. A channel moves towards the source by (difference * alpha)
// >> 8, where two full alphas combine to 254 and not 255. That is why a fully opaque pixel stops
// just short of its own colour.
struct ChannelCase {
    const char* name;
    BYTE source;
    BYTE pixelAlpha;
    BYTE globalAlpha;
    BYTE destination;
    BYTE expected;
};

class BlendChannelTest : public BlendTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(BlendChannelTest, EveryChannelMovesByTheRoundedStep) {
    const ChannelCase& c = GetParam();
    fillFrame(c.destination);
    // The three colour channels get the same value, so one expected number serves them all. The
    // image covers x 5 to 24 and y 7 to 9.
    auto image = makeImage(20, 3, pixelWord(c.source, c.source, c.source, c.pixelAlpha));
    blendImage(image.get(), buffer.get(), c.globalAlpha, 5, 7);
    for (int y = 7; y < 10; ++y)
        for (int x = 5; x < 25; ++x)
            for (int k = 0; k < 3; ++k) ASSERT_EQ(channel(x, y, k), c.expected) << x << "," << y << " channel " << k;
    // One pixel beyond each of the four sides must keep its old value, which catches a row or
    // column too many.
    EXPECT_EQ(channel(4, 7, 0), c.destination);
    EXPECT_EQ(channel(25, 7, 0), c.destination);
    EXPECT_EQ(channel(5, 6, 0), c.destination);
    EXPECT_EQ(channel(5, 10, 0), c.destination);
}

// White over black moves by (255 * 254) >> 8 = 253, and black over white falls by the same 253 to
// 2. White over 100 moves by (155 * 254) >> 8 = 153, again reaching 253. An alpha of 128, whether
// the pixel's or the global one, combines with 255 to 127 and gives (255 * 127) >> 8 = 126.
INSTANTIATE_TEST_SUITE_P(Arithmetic, BlendChannelTest,
                         ::testing::Values(ChannelCase{"WhiteOverBlackStopsAt253", 255, 255, 255, 0, 253},
                                           ChannelCase{"WhiteOver100", 255, 255, 255, 100, 253},
                                           ChannelCase{"BlackOverWhiteStopsAt2", 0, 255, 255, 255, 2},
                                           ChannelCase{"HalfAlphaWhiteOverBlack", 255, 128, 255, 0, 126},
                                           ChannelCase{"HalfGlobalAlpha", 255, 255, 128, 0, 126},
                                           ChannelCase{"EqualChannelsStay", 77, 255, 255, 77, 77}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlendTest, ChannelsGoBlueIntoBlueGreenIntoGreenRedIntoRed) {
    auto image = makeImage(1, 1, pixelWord(255, 0, 0, 255));
    // Starting from 100 makes each channel move in a direction that tells it apart: blue and green
    // fall by 99 to 1, red rises by 153 to 253. A red and blue swap would exchange the first and
    // last results.
    fillFrame(100);
    blendImage(image.get(), buffer.get(), 255, 3, 4);
    EXPECT_EQ(channel(3, 4, 0), 100 - ((100 * 254) >> 8));  // blue towards 0
    EXPECT_EQ(channel(3, 4, 1), 100 - ((100 * 254) >> 8));  // green towards 0
    EXPECT_EQ(channel(3, 4, 2), 253);                        // red towards 255
}

TEST_F(BlendTest, TopImageRowLandsOnDesignRowY) {
    // The fill is 0, so image row 1 stays transparent and leaves memory row 598 alone. Only row 0
    // gets a visible pixel.
    auto image = makeImage(1, 2, 0);
    image->pixels[0] = pixelWord(255, 255, 255, 255);  // row 0: white
    blendImage(image.get(), buffer.get(), 255, 0, 0);
    // Design row 0 is the last row in memory.
    EXPECT_EQ(buffer->pixels[599 * frameRowBytes], 253);
    EXPECT_EQ(buffer->pixels[598 * frameRowBytes], 0);
}

TEST_F(BlendTest, PartIsClampedToTheImage) {
    auto image = makeImage(10, 5, pixelWord(255, 255, 255, 255));
    // The part asked for is far larger than the 10x5 image. Without the clamp the blend would read
    // past the image's pixels, and the last pixel drawn must be (9, 4).
    blendImagePart(image.get(), buffer.get(), 255, 0, 0, 500, 500);
    EXPECT_EQ(channel(9, 4, 0), 253);
    EXPECT_EQ(channel(10, 4, 0), 0);
    EXPECT_EQ(channel(9, 5, 0), 0);
}

TEST_F(BlendTest, SliderPartDrawsOnlyItsLeftColumns) {
    auto image = makeImage(100, 12, pixelWord(255, 255, 255, 255));
    // The part is cut and not scaled: 30 columns from x 200 end at 229, although the image is 100
    // wide.
    blendImagePart(image.get(), buffer.get(), 255, 200, 300, 30, image->height);
    for (int y = 300; y < 312; ++y) {
        EXPECT_EQ(channel(229, y, 2), 253);
        EXPECT_EQ(channel(230, y, 2), 0);
    }
}

TEST_F(BlendTest, FullFramePictureReachesEveryCorner) {
    auto image = makeImage(800, 600, pixelWord(255, 255, 255, 255));
    blendImage(image.get(), buffer.get(), 255, 0, 0);
    EXPECT_TRUE(frameIs(253));
    // An image exactly as large as the frame ends on the last pixel byte, so one step too far
    // could show up here.
    for (BYTE tail : buffer->spareTail) EXPECT_EQ(tail, 0);
}

// Outside the frame nothing is drawn (no caller asks for it; this keeps a
// wrong position from writing outside the buffer).
TEST_F(BlendTest, PartsOutsideTheFrameAreNotDrawn) {
    auto image = makeImage(40, 40, pixelWord(255, 255, 255, 255));
    // Half of the image hangs over the top and left edges, leaving 20x20 pixels at 0 to 19. The
    // second call does the same at the bottom right, from (780, 580) to (799, 599).
    blendImage(image.get(), buffer.get(), 255, -20, -20);
    blendImage(image.get(), buffer.get(), 255, 780, 580);
    EXPECT_EQ(channel(0, 0, 0), 253);
    EXPECT_EQ(channel(19, 19, 0), 253);
    EXPECT_EQ(channel(20, 20, 0), 0);
    EXPECT_EQ(channel(799, 599, 0), 253);
    for (BYTE tail : buffer->spareTail) EXPECT_EQ(tail, 0);
}

TEST_F(BlendTest, HeaderDescribingMoreThanTheBufferDrawsNothing) {
    // The header now claims one row more than the pixels hold. The blend has to refuse the whole
    // drawing and not merely clip it, so even a small image at the origin leaves no mark.
    buffer->header.biHeight = 601;
    auto image = makeImage(4, 4, pixelWord(255, 255, 255, 255));
    blendImage(image.get(), buffer.get(), 255, 0, 0);
    EXPECT_TRUE(frameIs(0));
}

// --- The vectorised kernels against the plain one ----------------------------

struct VectorKernel {
    const char* name;
    // Takes the source pixels, the destination bytes, the pixel count and the global alpha, the
    // same as blendRowPlain, so the two can be swapped freely.
    BlendRowFunction row;
    bool (*available)();
};

class VectorBlendTest : public ::testing::TestWithParam<VectorKernel> {
protected:
    void SetUp() override {
        // Asked when the test runs, because calling a kernel the processor lacks would end the
        // process. Skipping in SetUp keeps the body from starting.
        if (!GetParam().available()) GTEST_SKIP() << "this processor has no " << GetParam().name;
    }
};

TEST_P(VectorBlendTest, EveryChannelPairAtEveryAlphaStepMatchesThePlainKernel) {
    // All 65536 (source, destination) pairs, for pixel and global alphas
    // that cover 0, 1, the middle and 255.
    const BYTE alphas[] = {0, 1, 2, 127, 128, 129, 200, 254, 255};
    std::vector<uint32_t> source(256 * 256);
    std::vector<BYTE> start(256 * 256 * 3);
    for (BYTE pixelAlpha : alphas) {
        for (uint32_t c = 0; c < 256; ++c)
            for (uint32_t d = 0; d < 256; ++d) {
                uint32_t i = c * 256 + d;
                // Pixel i = c * 256 + d pairs source c with destination d. 255 - c and c ^ 0x5A
                // also run through each value from 0 to 255 once, so each channel meets every
                // pair. Because the three differ within a pixel, mixed-up channels show too: c = 1
                // gives 1, 254 and 0x5B.
                source[i] = pixelWord(BYTE(c), BYTE(255 - c), BYTE(c ^ 0x5A), pixelAlpha);
                start[3 * i] = start[3 * i + 1] = start[3 * i + 2] = BYTE(d);
            }
        for (BYTE globalAlpha : alphas) {
            // Both kernels must start from the same untouched bytes, since the blend writes over
            // its destination.
            std::vector<BYTE> plain = start, vector = start;
            blendRowPlain(source.data(), plain.data(), 256 * 256, globalAlpha);
            GetParam().row(source.data(), vector.data(), 256 * 256, globalAlpha);
            ASSERT_EQ(plain, vector) << "pixel alpha " << int(pixelAlpha) << " global alpha " << int(globalAlpha);
        }
    }
}

TEST_P(VectorBlendTest, RandomPicturesAndRectanglesMatchThePlainKernel) {
    // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(20240607);
    auto noise = std::make_unique<FrameBuffer>();
    initFrameBuffer(noise.get());
    for (uint32_t i = 0; i < framePixelBytes; ++i) noise->pixels[i] = BYTE(random());
    auto plainBuffer = std::make_unique<FrameBuffer>();
    auto vectorBuffer = std::make_unique<FrameBuffer>();
    for (int round = 0; round < 200; ++round) {
        uint32_t width = 1 + random() % 300, height = 1 + random() % 20;
        auto image = makeImage(width, height, 0);
        // Runs of transparent, opaque and translucent pixels, as pictures have.
        for (uint32_t i = 0; i < width * height;) {
            // Runs of up to 90 pixels are long enough to fill whole vector steps with one kind of
            // pixel and also to change kind in the middle of a step. Kind 0 clears the alpha byte,
            // 1 sets it to 255 and 2 leaves it random.
            uint32_t run = 1 + random() % 90, kind = random() % 3;
            for (; run && i < width * height; --run, ++i) {
                uint32_t pixel = random();
                image->pixels[i] = kind == 0 ? pixel & ~0xFFu : kind == 1 ? pixel | 0xFF : pixel;
            }
        }
        std::memcpy(plainBuffer.get(), noise.get(), sizeof(FrameBuffer));
        std::memcpy(vectorBuffer.get(), noise.get(), sizeof(FrameBuffer));

        // The part may be up to 9 larger than the image or may be 0, so the clamp and the empty
        // case are met as well.
        uint32_t partWidth = random() % (width + 10), partHeight = random() % (height + 10);
        // The limit uses the clamped width, which keeps the drawn part inside the 800 columns. An
        // image 300 wide with a part of 305 gives x from 0 to 500, and 500 + 300 is exactly 800.
        // Rows work the same way with 600.
        int32_t x = int32_t(random() % (801 - std::min(width, partWidth)));
        int32_t y = int32_t(random() % (601 - std::min(height, partHeight)));
        BYTE alpha = BYTE(random());
        blendImagePartWith(blendRowPlain, image.get(), plainBuffer.get(), alpha, x, y, partWidth, partHeight);
        blendImagePartWith(GetParam().row, image.get(), vectorBuffer.get(), alpha, x, y, partWidth, partHeight);
        // The whole structure is compared, so a stray write outside the rectangle or into the
        // header also counts as a difference.
        ASSERT_EQ(std::memcmp(plainBuffer.get(), vectorBuffer.get(), sizeof(FrameBuffer)), 0)
            << "round " << round << ": " << width << "x" << height << " part " << partWidth << "x" << partHeight
            << " at " << x << "," << y << " alpha " << int(alpha);
    }
}

TEST_P(VectorBlendTest, NothingAfterTheRowIsTouched) {
    const uint32_t count = 64 * 2 + 16 + 3;  // every step size and a plain tail
    std::vector<uint32_t> source(count, pixelWord(255, 255, 255, 255));
    // The 64 bytes after the row are a guard. A kernel that stores a full vector for the last
    // pixels would change them.
    std::vector<BYTE> row(count * 3 + 64, 0x11);
    GetParam().row(source.data(), row.data(), count, 255);
    // 0x11 is 17, so each channel moves by (238 * 254) >> 8 = 236 and ends at 253, in the vector
    // steps and in the tail alike.
    for (uint32_t i = 0; i < count * 3; ++i) ASSERT_EQ(row[i], 0x11 + (((255 - 0x11) * 254) >> 8)) << i;
    for (uint32_t i = count * 3; i < row.size(); ++i) ASSERT_EQ(row[i], 0x11) << i;
}

INSTANTIATE_TEST_SUITE_P(Kernels, VectorBlendTest,
                         ::testing::Values(VectorKernel{"AVX2", blendRowAvx2, avx2BlendAvailable},
                                           VectorKernel{"AVX512", blendRowAvx512, avx512BlendAvailable}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Installed video decompressors: ICLocate answers for what is installed, and
// a stream whose decompressor is missing has no frame decoder.
#include <gtest/gtest.h>

#include "media/installed_codecs.h"
#include "media/media_test_helpers.h"
#include "support/media_fixtures.h"

namespace {

// Builds a 40-byte header that is valid for the defaults, so a test can break one thing at a time.
// The image size is the unpadded 24-bit size, 800 * 600 * 3 = 1440000 by default. The product is
// formed as a signed LONG before the cast, so larger test sizes must keep it below 2^31.
BITMAPINFOHEADER compressedInput(DWORD compression, LONG width = 800, LONG height = 600) {
    BITMAPINFOHEADER in{};
    in.biSize = 40;
    in.biWidth = width;
    in.biHeight = height;
    in.biPlanes = 1;
    in.biBitCount = 24;
    in.biCompression = compression;
    in.biSizeImage = static_cast<DWORD>(width * height * 3);
    return in;
}

// Starts from a copy of the input so that width and height match it, then replaces only depth,
// compression and image size. At 16 bits an 800x600 input gives 800 * 600 * 16 / 8 = 960000 bytes.
BITMAPINFOHEADER rgbOutput(const BITMAPINFOHEADER& in, WORD bits = 24) {
    BITMAPINFOHEADER out = in;
    out.biBitCount = bits;
    out.biCompression = BI_RGB;
    out.biSizeImage = static_cast<DWORD>(in.biWidth * in.biHeight * bits / 8);
    return out;
}

struct LocateCase {
    const char* name;
    DWORD type;
    DWORD handler;
    DWORD compression;
    WORD outputBits;  // 0: no output format
    WORD mode;
    bool found;
};

// The last three rows each change one argument of TheProbe: the output depth, the mode or the
// type. A row that wrongly finds a decompressor therefore points at the check that let it through.
// Dx50 shows that handler and compression codes may differ, and AnyHandlerForItsCompression that a
// zero handler leaves the choice to the compression.
const LocateCase locateCases[] = {
    {"TheProbe", ICTYPE_VIDEO, mmioFOURCC('d', 'i', 'v', 'x'), mmioFOURCC('d', 'i', 'v', 'x'), 24, ICMODE_DECOMPRESS, true},
    {"UpperCaseCodes", ICTYPE_VIDEO, mmioFOURCC('D', 'I', 'V', 'X'), mmioFOURCC('D', 'I', 'V', 'X'), 24, ICMODE_DECOMPRESS, true},
    {"Xvid", ICTYPE_VIDEO, mmioFOURCC('x', 'v', 'i', 'd'), mmioFOURCC('X', 'V', 'I', 'D'), 24, ICMODE_DECOMPRESS, true},
    {"Dx50", ICTYPE_VIDEO, mmioFOURCC('d', 'i', 'v', 'x'), mmioFOURCC('D', 'X', '5', '0'), 24, ICMODE_DECOMPRESS, true},
    {"Fmp4", ICTYPE_VIDEO, mmioFOURCC('F', 'M', 'P', '4'), mmioFOURCC('F', 'M', 'P', '4'), 24, ICMODE_DECOMPRESS, true},
    {"NoOutputFormat", ICTYPE_VIDEO, mmioFOURCC('d', 'i', 'v', 'x'), mmioFOURCC('d', 'i', 'v', 'x'), 0, ICMODE_DECOMPRESS, true},
    {"AnyHandlerForItsCompression", ICTYPE_VIDEO, 0, mmioFOURCC('d', 'i', 'v', 'x'), 24, ICMODE_DECOMPRESS, true},
    {"FastDecompress", ICTYPE_VIDEO, mmioFOURCC('d', 'i', 'v', 'x'), mmioFOURCC('d', 'i', 'v', 'x'), 24, ICMODE_FASTDECOMPRESS, true},
    {"UnknownCompression", ICTYPE_VIDEO, mmioFOURCC('a', 'b', 'c', 'd'), mmioFOURCC('a', 'b', 'c', 'd'), 24, ICMODE_DECOMPRESS, false},
    {"MotionJpeg", ICTYPE_VIDEO, mmioFOURCC('M', 'J', 'P', 'G'), mmioFOURCC('M', 'J', 'P', 'G'), 24, ICMODE_DECOMPRESS, false},
    {"OtherOutputDepth", ICTYPE_VIDEO, mmioFOURCC('d', 'i', 'v', 'x'), mmioFOURCC('d', 'i', 'v', 'x'), 16, ICMODE_DECOMPRESS, false},
    {"Compressing", ICTYPE_VIDEO, mmioFOURCC('d', 'i', 'v', 'x'), mmioFOURCC('d', 'i', 'v', 'x'), 24, ICMODE_COMPRESS, false},
    {"AudioType", ICTYPE_AUDIO, mmioFOURCC('d', 'i', 'v', 'x'), mmioFOURCC('d', 'i', 'v', 'x'), 24, ICMODE_DECOMPRESS, false},
};

class Locate : public ::testing::TestWithParam<LocateCase> {
protected:
    // Each case runs on its own fixture object and so on its own machine, which keeps the open
    // count of one case out of the next.
    platform::sim::SimMachine sim;
};

TEST_P(Locate, FindsWhatIsInstalledAndLeavesNothingOpen) {
    const LocateCase& c = GetParam();
    BITMAPINFOHEADER in = compressedInput(c.compression);
    // A case without an output format still builds a 24-bit header here, but the call below passes
    // null in its place.
    BITMAPINFOHEADER out = rgbOutput(in, c.outputBits ? c.outputBits : 24);
    HIC hic = ICLocate(c.type, c.handler, &in, c.outputBits ? &out : nullptr, c.mode);
    EXPECT_EQ(hic != nullptr, c.found);
    if (hic) {
        EXPECT_EQ(ICClose(hic), ICERR_OK);
    }
    // Checked for both outcomes: a successful locate has been closed by now, and a refused one
    // must not leave a handle behind.
    EXPECT_EQ(sim.machine().service<platform::InstalledCodecs>().openCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Locate, ::testing::ValuesIn(locateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LocateInput, BadHeadersFindNothing) {
    platform::sim::SimMachine sim;
    DWORD divx = mmioFOURCC('d', 'i', 'v', 'x');
    BITMAPINFOHEADER noWidth = compressedInput(divx, 0, 600);
    BITMAPINFOHEADER noHeight = compressedInput(divx, 800, 0);
    BITMAPINFOHEADER shortHeader = compressedInput(divx);
    // Smaller than the 40 bytes of a BITMAPINFOHEADER, while all other fields stay valid.
    shortHeader.biSize = 12;
    // 1048576 * 600 * 3 = 1887436800 still fits a signed LONG, so the header is built without
    // overflow and the refusal is about the size itself.
    BITMAPINFOHEADER huge = compressedInput(divx, 1 << 20, 600);
    for (BITMAPINFOHEADER* in : {&noWidth, &noHeight, &shortHeader, &huge})
        EXPECT_EQ(ICLocate(ICTYPE_VIDEO, divx, in, nullptr, ICMODE_DECOMPRESS), nullptr);
    EXPECT_EQ(ICLocate(ICTYPE_VIDEO, divx, nullptr, nullptr, ICMODE_DECOMPRESS), nullptr);
    BITMAPINFOHEADER in = compressedInput(divx);
    // A valid 24-bit RGB output in every respect except that it is 640x480 for an 800x600 input,
    // so a decompressor that would have to scale is not found.
    BITMAPINFOHEADER otherSize = rgbOutput(compressedInput(divx, 640, 480));
    EXPECT_EQ(ICLocate(ICTYPE_VIDEO, divx, &in, &otherSize, ICMODE_DECOMPRESS), nullptr);
}

TEST(LocateInput, CloseRefusesUnknownHandles) {
    platform::sim::SimMachine sim;
    BITMAPINFOHEADER in = compressedInput(mmioFOURCC('d', 'i', 'v', 'x'));
    HIC hic = ICLocate(ICTYPE_VIDEO, in.biCompression, &in, nullptr, ICMODE_DECOMPRESS);
    ASSERT_NE(hic, nullptr);
    EXPECT_EQ(ICClose(hic), ICERR_OK);
    // The first close ended the handle, so closing the same value again must be reported and not
    // accepted.
    EXPECT_EQ(ICClose(hic), ICERR_BADHANDLE);
    EXPECT_EQ(ICClose(nullptr), ICERR_BADHANDLE);
}

TEST(InstalledDecompressors, RemovingDivxMakesTheProbeFail) {
    platform::sim::SimMachine sim;
    auto& codecs = sim.machine().service<platform::InstalledCodecs>();
    EXPECT_TRUE(codecs.installed("divx"));
    // The probe below means nothing if the removal failed, hence the assert.
    ASSERT_TRUE(codecs.uninstall("divx"));
    BITMAPINFOHEADER in = compressedInput(mmioFOURCC('d', 'i', 'v', 'x'));
    BITMAPINFOHEADER out = rgbOutput(in);
    EXPECT_EQ(ICLocate(ICTYPE_VIDEO, in.biCompression, &in, &out, ICMODE_DECOMPRESS), nullptr);
    // Removing what is no longer there reports false. In the same way, installing works once below
    // and is refused while the decompressor is already present.
    EXPECT_FALSE(codecs.uninstall("divx"));
    EXPECT_TRUE(codecs.install(platform::divxDecompressor()));
    EXPECT_FALSE(codecs.install(platform::divxDecompressor()));
    // The same call that failed above now succeeds, so the lookup follows the current set of
    // decompressors.
    HIC hic = ICLocate(ICTYPE_VIDEO, in.biCompression, &in, &out, ICMODE_DECOMPRESS);
    EXPECT_NE(hic, nullptr);
    ICClose(hic);
}

TEST(InstalledDecompressors, EachMachineStartsWithDivx) {
    {
        // The inner scope ends this machine before the second is made, so a removal kept anywhere
        // outside the machine would show up in the second one.
        platform::sim::SimMachine first;
        first.machine().service<platform::InstalledCodecs>().uninstall("divx");
    }
    platform::sim::SimMachine second;
    EXPECT_TRUE(second.machine().service<platform::InstalledCodecs>().installed("divx"));
}

struct FrameDecoderCase {
    const char* name;
    const char* fixture;
    bool removeDivx;
};

// Two different causes: the first row takes the decompressor away, while the others leave it
// installed and give the stream a code that it does not handle.
const FrameDecoderCase withoutDecoder[] = {
    {"DivxRemoved", "numbered --frames 3", true},
    {"MotionJpeg", "numbered --frames 3 --tag MJPG", false},
    {"UnclaimedCode", "numbered --frames 3 --tag none", false},
};

class NoFrameDecoder : public ::testing::TestWithParam<FrameDecoderCase> {};

TEST_P(NoFrameDecoder, TheStreamOpensButGetsNoFrameDecoder) {
    platform::sim::SimMachine sim;
    // Has to happen before the frame decoder is requested, since that is when the missing
    // decompressor matters.
    if (GetParam().removeDivx) sim.machine().service<platform::InstalledCodecs>().uninstall("divx");
    std::string file = mediaFixture(GetParam().fixture);
    ASSERT_FALSE(file.empty());
    media_test::OpenedStream video(media_test::placeOnDrive(sim, file, "video.avi"), streamtypeVIDEO);
    // The stream itself must open, so that the null below can only come from the decoder step.
    ASSERT_EQ(video.streamResult, 0);
    EXPECT_EQ(AVIStreamGetFrameOpen(video.stream, nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoFrameDecoder, ::testing::ValuesIn(withoutDecoder),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameDecoderFormat, AWantedFormatOtherThan24BitRgbIsRefused) {
    platform::sim::SimMachine sim;
    std::string file = mediaFixture("numbered --frames 3");
    ASSERT_FALSE(file.empty());
    media_test::OpenedStream video(media_test::placeOnDrive(sim, file, "video.avi"), streamtypeVIDEO);
    ASSERT_EQ(video.streamResult, 0);
    // Width and height stay zero in both requests; only the depth changes between the refused and
    // the accepted one.
    BITMAPINFOHEADER wanted{};
    wanted.biSize = 40;
    wanted.biBitCount = 16;
    wanted.biCompression = BI_RGB;
    EXPECT_EQ(AVIStreamGetFrameOpen(video.stream, &wanted), nullptr);
    wanted.biBitCount = 24;
    PGETFRAME frames = AVIStreamGetFrameOpen(video.stream, &wanted);
    ASSERT_NE(frames, nullptr);
    // Fetching a real frame shows that the earlier refusal left the stream usable.
    EXPECT_EQ(media_test::frameNumberOf(AVIStreamGetFrame(frames, 2)), 2);
    AVIStreamGetFrameClose(frames);
}

}  // namespace

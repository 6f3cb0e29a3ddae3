// Opening AVI files and their streams: what each path through the open
// gives, and that every object is released again.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "media/avi_object_counts.h"
#include "media/media_test_helpers.h"
#include "support/media_fixtures.h"

namespace {

class AviFileOpen : public ::testing::Test {
protected:
    // Makes the clip on the host, places it on the sim machine's drive and returns the path to
    // open it by. A failure to make it is recorded but does not stop the test here.
    std::string fixture(const std::string& args, const std::string& name) {
        std::string file = mediaFixture(args);
        EXPECT_FALSE(file.empty()) << args;
        return media_test::placeOnDrive(sim, file, name);
    }
    void writeDriveFile(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(sim.driveFolder()) / "media");
        std::ofstream(std::filesystem::path(sim.driveFolder()) / "media" / name, std::ios::binary) << bytes;
    }
    // Plain handles without a destructor: a test that opens them has to release them itself.
    struct OpenVideo {
        PAVIFILE file = nullptr;
        PAVISTREAM stream = nullptr;
        PGETFRAME frames = nullptr;
    };
    // A five-frame video opened as far as a frame decoder on its stream.
    void openVideoWithDecoder(OpenVideo& video) {
        // The ASSERTs below leave only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well. It also calls AVIFileInit, which the caller has to balance with
        // AVIFileExit.
        std::string path = fixture("numbered --frames 5", "video.avi");
        AVIFileInit();
        ASSERT_EQ(AVIFileOpenA(&video.file, path.c_str(), OF_READ, nullptr), 0);
        ASSERT_EQ(AVIFileGetStream(video.file, &video.stream, streamtypeVIDEO, 0), 0);
        video.frames = AVIStreamGetFrameOpen(video.stream, nullptr);
        ASSERT_NE(video.frames, nullptr);
    }
    // Includes the init count, so it can hold only after the last AVIFileExit as well as after the
    // last release.
    void expectNothingOpen() {
        platform::AviObjectCounts counts = platform::aviObjectCounts();
        EXPECT_EQ(counts.files, 0u);
        EXPECT_EQ(counts.streams, 0u);
        EXPECT_EQ(counts.frameDecoders, 0u);
        EXPECT_EQ(counts.initCount, 0);
    }

    platform::sim::SimMachine sim;
};

TEST_F(AviFileOpen, OpensAVideoStreamWithItsDescription) {
    std::string path = fixture("numbered --frames 12 --size 320x240", "video.avi");
    {
        // Lives in its own block so that its destructor has run before the counts are checked at
        // the end of the test.
        media_test::OpenedStream video(path, streamtypeVIDEO);
        ASSERT_EQ(video.openResult, 0);
        ASSERT_EQ(video.streamResult, 0);
        AVISTREAMINFOA info;
        // Filled with a pattern so that a field the call leaves unwritten does not pass as a
        // plausible zero.
        std::memset(&info, 0xCC, sizeof info);
        ASSERT_EQ(AVIStreamInfoA(video.stream, &info, sizeof info), 0);
        EXPECT_EQ(info.fccType, streamtypeVIDEO);
        EXPECT_EQ(info.fccHandler, mmioFOURCC('D', 'I', 'V', 'X'));
        // Rate over scale is the frame rate, here 25 frames a second.
        EXPECT_EQ(info.dwRate / info.dwScale, 25u);
        EXPECT_EQ(info.dwLength, 12u);
        EXPECT_EQ(info.dwStart, 0u);
        EXPECT_EQ(info.rcFrame.right, 320);
        EXPECT_EQ(info.rcFrame.bottom, 240);
        EXPECT_EQ(info.dwEditCount, 0u);

        LONG size = 0;
        // A null buffer asks only for the size. The second call then fills a buffer of that size,
        // which may exceed the 40 bytes of a plain header.
        ASSERT_EQ(AVIStreamReadFormat(video.stream, 0, nullptr, &size), 0);
        ASSERT_GE(size, 40);
        std::vector<uint8_t> format(static_cast<size_t>(size));
        ASSERT_EQ(AVIStreamReadFormat(video.stream, 0, format.data(), &size), 0);
        BITMAPINFOHEADER header;
        std::memcpy(&header, format.data(), sizeof header);
        EXPECT_EQ(header.biWidth, 320);
        EXPECT_EQ(header.biHeight, 240);
        EXPECT_EQ(header.biCompression, mmioFOURCC('D', 'I', 'V', 'X'));
    }
    expectNothingOpen();
}

TEST_F(AviFileOpen, InfoCopiesNoMoreThanAskedFor) {
    media_test::OpenedStream video(fixture("numbered --frames 3", "video.avi"), streamtypeVIDEO);
    ASSERT_EQ(video.streamResult, 0);
    AVISTREAMINFOA info;
    std::memset(&info, 0xCC, sizeof info);
    // Eight bytes cover fccType and fccHandler, four each. dwFlags begins at offset 8 and must
    // keep its CC pattern.
    ASSERT_EQ(AVIStreamInfoA(video.stream, &info, 8), 0);
    EXPECT_EQ(info.fccType, streamtypeVIDEO);
    EXPECT_EQ(info.dwFlags, 0xCCCCCCCCu);
    EXPECT_EQ(AVIStreamInfoA(video.stream, nullptr, 140), AVIERR_BADPARAM);
}

// The file itself opens. Only the request for a video stream fails, and it leaves the stream
// pointer null.
TEST_F(AviFileOpen, AFileWithoutVideoHasNoVideoStream) {
    media_test::OpenedStream video(fixture("novideo", "sound.avi"), streamtypeVIDEO);
    EXPECT_EQ(video.openResult, 0);
    EXPECT_EQ(video.streamResult, AVIERR_NODATA);
    EXPECT_EQ(video.stream, nullptr);
}

TEST_F(AviFileOpen, StreamsAreCountedPerType) {
    media_test::OpenedStream sound(fixture("novideo", "sound.avi"), streamtypeAUDIO);
    ASSERT_EQ(sound.streamResult, 0);
    // Starts as a non-null dummy so that the null check below proves that the failing call clears
    // the pointer.
    PAVISTREAM second = reinterpret_cast<PAVISTREAM>(1);
    EXPECT_EQ(AVIFileGetStream(sound.file, &second, streamtypeAUDIO, 1), AVIERR_NODATA);
    EXPECT_EQ(second, nullptr);
    PAVISTREAM any = nullptr;
    // A type of 0 matches any stream, so index 0 is the file's first stream. That is the sound
    // stream already open, hence the equal lengths. This handle needs its own release.
    ASSERT_EQ(AVIFileGetStream(sound.file, &any, 0, 0), 0);
    EXPECT_EQ(AVIStreamLength(any), AVIStreamLength(sound.stream));
    AVIStreamRelease(any);
}

// A path that must fail to open. Null contents mean that no file is written first.
struct BadFile {
    const char* name;
    const char* windowsPath;
    const char* contents;  // written as C:\media\bad.avi when set
};

const BadFile badFiles[] = {
    {"Missing", "C:\\media\\nothing.avi", nullptr},
    {"MissingFolder", "C:\\nowhere\\video.avi", nullptr},
    {"AFolder", "C:\\media", ""},
    {"Empty", "C:\\media\\bad.avi", ""},
    {"NotRiff", "C:\\media\\bad.avi", "this is not a video file at all"},
    {"WaveNotAvi", "C:\\media\\bad.avi", "RIFF\x24\x00\x00\x00WAVEfmt "},
    {"TruncatedHeader", "C:\\media\\bad.avi", "RIFF\xff\xff\x00\x00" "AVI LIST\xff\x00\x00\x00hdrl"},
};

class AviFileOpenFails : public AviFileOpen, public ::testing::WithParamInterface<BadFile> {};

// A failed open must give one of two error codes, clear the caller's pointer and leave no object
// counted. AFolder has contents only so that the media folder exists to be opened as if it were a
// file.
TEST_P(AviFileOpenFails, WithANegativeResultAndNoFile) {
    if (GetParam().contents) writeDriveFile("bad.avi", GetParam().contents);
    AVIFileInit();
    // A dummy value, so that finding null afterwards shows that the call cleared it.
    PAVIFILE file = reinterpret_cast<PAVIFILE>(1);
    HRESULT result = AVIFileOpenA(&file, GetParam().windowsPath, OF_READ, nullptr);
    EXPECT_LT(result, 0);
    EXPECT_TRUE(result == AVIERR_FILEOPEN || result == AVIERR_FILEREAD) << std::hex << result;
    EXPECT_EQ(file, nullptr);
    AVIFileExit();
    expectNothingOpen();
    // A failed open holds nothing: the file can be renamed at once.
    if (GetParam().contents && std::strcmp(GetParam().windowsPath, "C:\\media\\bad.avi") == 0) {
        // Moving fails while a handle is open, so success here means that the failed open closed
        // its own. Cases whose path is not bad.avi have no such file to move.
        EXPECT_TRUE(MoveFileA(GetParam().windowsPath, "C:\\media\\bad.dat"));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, AviFileOpenFails, ::testing::ValuesIn(badFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Narrower than the parameterized test, which accepts either of two codes: a missing file must
// give AVIERR_FILEOPEN.
TEST_F(AviFileOpen, AMissingFileIsAnOpenFailure) {
    PAVIFILE file = nullptr;
    AVIFileInit();
    EXPECT_EQ(AVIFileOpenA(&file, "C:\\media\\nothing.avi", OF_READ, nullptr), AVIERR_FILEOPEN);
    AVIFileExit();
}

TEST_F(AviFileOpen, ReleasingTheFileFirstLeavesItsStreamsWorking) {
    OpenVideo video;
    ASSERT_NO_FATAL_FAILURE(openVideoWithDecoder(video));
    // The file's own count reaches 0 although the stream and the decoder still read from it. They
    // keep the data usable, as decoding frame 3 shows.
    EXPECT_EQ(AVIFileRelease(video.file), 0u);
    EXPECT_EQ(AVIStreamRelease(video.stream), 1u);  // the frame decoder still holds it
    EXPECT_EQ(media_test::frameNumberOf(AVIStreamGetFrame(video.frames, 3)), 3);
    // Closing the decoder drops the last hold on the stream, so only the init count is left for
    // AVIFileExit.
    EXPECT_EQ(AVIStreamGetFrameClose(video.frames), 0);
    AVIFileExit();
    expectNothingOpen();
}

// While any object of the AVIFile layer is left on a file (the file, a
// stream or a frame decoder), the file cannot be moved, as on Windows.
struct ReleaseOrderCase {
    const char* name;
    std::vector<int> order;  // 0 the file, 1 the stream, 2 the frame decoder
};

// Runs the same check for three release orders, in which the file, the stream and the decoder each
// come last once.
class AviFileHeldOpen : public AviFileOpen, public ::testing::WithParamInterface<ReleaseOrderCase> {};

TEST_P(AviFileHeldOpen, CannotBeMovedUntilItsLastObjectIsReleased) {
    OpenVideo video;
    ASSERT_NO_FATAL_FAILURE(openVideoWithDecoder(video));
    for (int object : GetParam().order) {
        // Cleared each time round, so the sharing violation must come from this move and not from
        // the one before.
        SetLastError(0);
        EXPECT_FALSE(MoveFileA("C:\\media\\video.avi", "C:\\media\\video.dat"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        // One object is released per turn, after the move was refused. The third refusal thus
        // happens with a single object left.
        if (object == 0) AVIFileRelease(video.file);
        if (object == 1) AVIStreamRelease(video.stream);
        if (object == 2) AVIStreamGetFrameClose(video.frames);
    }
    AVIFileExit();
    expectNothingOpen();
    // The same move that was refused three times now works, so the refusals came from the open
    // objects and not from the paths.
    EXPECT_TRUE(MoveFileA("C:\\media\\video.avi", "C:\\media\\video.dat"));
}

INSTANTIATE_TEST_SUITE_P(Files, AviFileHeldOpen,
                         ::testing::Values(ReleaseOrderCase{"DecoderStreamFile", {2, 1, 0}},
                                           ReleaseOrderCase{"FileStreamDecoder", {0, 1, 2}},
                                           ReleaseOrderCase{"StreamFileDecoder", {1, 0, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AviFileOpen, TwoOpensOfOneFileBothHoldIt) {
    std::string path = fixture("numbered --frames 3", "video.avi");
    AVIFileInit();
    PAVIFILE first = nullptr;
    PAVIFILE second = nullptr;
    ASSERT_EQ(AVIFileOpenA(&first, path.c_str(), OF_READ, nullptr), 0);
    // The same file in other letter case. Windows paths ignore case, so both opens must count
    // against one file.
    ASSERT_EQ(AVIFileOpenA(&second, "c:\\MEDIA\\VIDEO.AVI", OF_READ, nullptr), 0);
    AVIFileRelease(first);
    // One open is gone and the other remains, so the file is still held.
    EXPECT_FALSE(MoveFileA(path.c_str(), "C:\\media\\video.dat"));
    AVIFileRelease(second);
    AVIFileExit();
    EXPECT_TRUE(MoveFileA(path.c_str(), "C:\\media\\video.dat"));
}

TEST_F(AviFileOpen, ReleasedHandlesAreRefused) {
    OpenVideo video;
    ASSERT_NO_FATAL_FAILURE(openVideoWithDecoder(video));
    // The decoder is closed first, so the stream's release can return 0 instead of the 1 seen
    // while a decoder holds it.
    ASSERT_EQ(AVIStreamGetFrameClose(video.frames), 0);
    ASSERT_EQ(AVIStreamRelease(video.stream), 0u);
    ASSERT_EQ(AVIFileRelease(video.file), 0u);

    // From here the handles are stale but not null. Each call must refuse them in the way its
    // return type allows: an error code, a null pointer, a count of 0 or a length of -1. None may
    // touch the released object.
    EXPECT_EQ(AVIStreamGetFrameClose(video.frames), AVIERR_BADHANDLE);
    EXPECT_EQ(AVIStreamGetFrame(video.frames, 0), nullptr);
    EXPECT_EQ(AVIStreamRelease(video.stream), 0u);
    EXPECT_EQ(AVIStreamLength(video.stream), -1);
    LONG size = 0;
    EXPECT_EQ(AVIStreamReadFormat(video.stream, 0, nullptr, &size), AVIERR_BADHANDLE);
    EXPECT_EQ(AVIStreamGetFrameOpen(video.stream, nullptr), nullptr);
    EXPECT_EQ(AVIFileGetStream(video.file, &video.stream, streamtypeVIDEO, 0), AVIERR_BADHANDLE);
    // A null file is accepted too and reports a count of 0.
    EXPECT_EQ(AVIFileRelease(nullptr), 0u);
    AVIFileExit();
    expectNothingOpen();
}

// Two inits need two exits. A surplus exit must stop at 0, since a count of -1 would swallow the
// next AVIFileInit.
TEST_F(AviFileOpen, InitAndExitAreCounted) {
    AVIFileInit();
    AVIFileInit();
    EXPECT_EQ(platform::aviObjectCounts().initCount, 2);
    AVIFileExit();
    AVIFileExit();
    AVIFileExit();  // one too many changes nothing
    EXPECT_EQ(platform::aviObjectCounts().initCount, 0);
}

// The file exists and can be read, so the refusal is due to the write mode alone. The pointer
// stays null.
TEST_F(AviFileOpen, WritingIsRefused) {
    std::string path = fixture("numbered --frames 3", "video.avi");
    PAVIFILE file = nullptr;
    EXPECT_EQ(AVIFileOpenA(&file, path.c_str(), OF_WRITE, nullptr), AVIERR_READONLY);
    EXPECT_EQ(file, nullptr);
}

// The file, stream and decoder are left open on purpose. The machine is a member of the fixture,
// so it is destroyed after the test body and has to free them then.
TEST_F(AviFileOpen, ObjectsLeftOpenGoWithTheMachine) {
    std::string path = fixture("numbered --frames 3", "video.avi");
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr), 0);
    PAVISTREAM stream = nullptr;
    ASSERT_EQ(AVIFileGetStream(file, &stream, streamtypeVIDEO, 0), 0);
    ASSERT_NE(AVIStreamGetFrameOpen(stream, nullptr), nullptr);
    // Nothing released: the sim machine's end frees it (checked by the leak checker).
}

}  // namespace

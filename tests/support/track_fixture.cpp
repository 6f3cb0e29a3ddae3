/*
 * Puts generated media where a track's playPath can find it, checks that the AVIFile counts are
 * back at zero, and reads the number out of an uncompressed frame.
 */
#include "support/track_fixture.h"

#include <cstdio>
#include <filesystem>

#include "support/frame_number.h"
#include "support/media_fixtures.h"

namespace video_test {

void TrackTest::placeMedia(MediaTrack& track, const std::string& fixtureArgs, const std::string& name) {
    std::string file = mediaFixture(fixtureArgs);
    ASSERT_FALSE(file.empty()) << fixtureArgs;
    std::filesystem::path folder = std::filesystem::path(sim.driveFolder()) / "media";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(file, folder / name, std::filesystem::copy_options::overwrite_existing);
    std::snprintf(track.playPath, sizeof track.playPath, "C:\\media\\%s", name.c_str());
}

void TrackTest::pointAtMissingFile(MediaTrack& track) {
    std::snprintf(track.playPath, sizeof track.playPath, "C:\\media\\screen0.avi");
}

void TrackTest::expectNothingOpen() {
    platform::AviObjectCounts counts = platform::aviObjectCounts();
    EXPECT_EQ(counts.files, 0u);
    EXPECT_EQ(counts.streams, 0u);
    EXPECT_EQ(counts.frameDecoders, 0u);
    EXPECT_EQ(counts.initCount, 0);
}

int frameNumberOf(const BITMAPINFOHEADER* dib) {
    if (!dib || dib->biBitCount != 24 || dib->biCompression != BI_RGB) return -1;
    int width = dib->biWidth, height = dib->biHeight < 0 ? -dib->biHeight : dib->biHeight;
    // The pixels are taken to start right after the header, which fits a 24-bit BI_RGB image
    // without a colour table.
    auto* pixels = reinterpret_cast<const uint8_t*>(dib) + dib->biSize;
    // Rows are padded to four bytes: a width of 5 needs 15 bytes and takes 16. A positive biHeight
    // means the bottom row comes first.
    return readFrameNumber(pixels, width, height, (width * 3 + 3) & ~3, 24, dib->biHeight > 0);
}

}  // namespace video_test

// Sprites from the media folder: placed as their layout row says, returned
// through the out parameter whatever the picture's outcome, and released
// whole.
#include "graphics/sprite.h"

#include "sim/sim_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A 2 x 1 uncompressed 24-bit TGA.
std::vector<uint8_t> smallTga() {
    // The 18 header bytes start as zero, so only the image type, the low bytes of width and
    // height, and the depth are set. The body is 2 * 3 = 6 bytes in blue, green, red order.
    std::vector<uint8_t> file(18, 0);
    file[2] = 2;
    file[12] = 2;
    file[14] = 1;
    file[16] = 24;
    for (uint8_t b : {10, 20, 30, 40, 50, 60}) file.push_back(b);
    return file;
}

class SpriteTest : public ::testing::Test {
protected:
    // The sim machine is a member and so exists before SetUp runs. Its drive folder stands for C:,
    // which makes this folder the C:\Media of mediaPath.
    void SetUp() override { std::filesystem::create_directories(sim.driveFolder() + "/Media"); }

    void writeMediaFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before a test loads the file.
        std::ofstream(sim.driveFolder() + "/Media/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    platform::sim::SimMachine sim;
    const char* mediaPath = "C:\\Media";
    // File name, then the hot rectangle as left, top, right, bottom, then the origin's x and y.
    SpriteLayout row = {"help.dat", 202, 480, 248, 528, 173, 458};
};

TEST_F(SpriteTest, LoadsThePictureAndPlacesItAsTheRowSays) {
    writeMediaFile("help.dat", smallTga());
    Sprite* sprite = nullptr;
    ASSERT_EQ(loadSprite(&sprite, mediaPath, &row), S_OK);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->hotRect.left, 202);
    EXPECT_EQ(sprite->hotRect.top, 480);
    EXPECT_EQ(sprite->hotRect.right, 248);
    EXPECT_EQ(sprite->hotRect.bottom, 528);
    EXPECT_EQ(sprite->origin.x, 173);
    EXPECT_EQ(sprite->origin.y, 458);
    ASSERT_NE(sprite->image, nullptr);
    EXPECT_EQ(sprite->image->width, 2u);
    // The word holds red, green, blue, alpha from the top byte down: 60, 50, 40 are 3C, 32, 28,
    // and a 24-bit pixel gets alpha FF.
    EXPECT_EQ(sprite->image->pixels[1], 0x3C3228FFu);  // stored blue 40, green 50, red 60
    releaseSprite(&sprite);
    EXPECT_EQ(sprite, nullptr);
}

// A failed load still leaves the caller with a sprite to release. Its image object exists with
// null pixels, so code that draws must look at the pixels and not just at the image pointer.
TEST_F(SpriteTest, MissingPictureStillHandsOutTheSpriteToRelease) {
    Sprite* sprite = nullptr;
    EXPECT_EQ(loadSprite(&sprite, mediaPath, &row), E_FAIL);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->image, nullptr);
    EXPECT_EQ(sprite->image->pixels, nullptr);
    EXPECT_EQ(sprite->origin.x, 173);
    releaseSprite(&sprite);
    EXPECT_EQ(sprite, nullptr);
}

TEST_F(SpriteTest, PathLongerThanTheBufferIsNotTried) {
    // 3 + 250 = 253 characters; a backslash and help.dat would make it 262, beyond the 260 of
    // MAX_PATH.
    std::string longPath = "C:\\" + std::string(250, 'm');
    Sprite* sprite = nullptr;
    EXPECT_EQ(loadSprite(&sprite, longPath.c_str(), &row), E_FAIL);
    ASSERT_NE(sprite, nullptr);
    releaseSprite(&sprite);
}

// The frame number is appended to the prefix, so l_000 and frame 0 give l_0000.dat. The row
// supplies the origin while its file name goes unused. Reading the second file would make the load
// fail.
TEST_F(SpriteTest, SequenceReadsItsOneNumberedFrame) {
    writeMediaFile("l_0000.dat", smallTga());
    writeMediaFile("l_0001.dat", {0, 1, 1});  // not a picture the loader accepts
    SpriteLayout logo = {"ignored.dat", 0, 0, 0, 0, 690, 520};
    SequenceSprite* sprite = nullptr;
    ASSERT_EQ(loadSpriteSequence(&sprite, mediaPath, "l_000", &logo), S_OK);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->origin.x, 690);
    EXPECT_EQ(sprite->origin.y, 520);
    // Guards the test's assumption: with more frames the sequence would need more files than the
    // one valid picture written here.
    ASSERT_EQ(spriteSequenceFrames, 1);
    ASSERT_NE(sprite->frames[0], nullptr);
    EXPECT_EQ(sprite->frames[0]->width, 2u);
    releaseSpriteSequence(&sprite);
    EXPECT_EQ(sprite, nullptr);
}

// No file is written here, so frame 0 is missing. As with a single sprite, the caller must release
// what it was given despite the error.
TEST_F(SpriteTest, SequenceWithAMissingFrameFailsAndIsStillHandedOut) {
    SequenceSprite* sprite = nullptr;
    EXPECT_EQ(loadSpriteSequence(&sprite, mediaPath, "l_000", &row), E_FAIL);
    ASSERT_NE(sprite, nullptr);
    releaseSpriteSequence(&sprite);
}

// Release accepts a pointer that is already null, so cleanup code may call it without a check.
TEST_F(SpriteTest, ReleasingNothingIsIgnored) {
    Sprite* sprite = nullptr;
    SequenceSprite* sequence = nullptr;
    releaseSprite(&sprite);
    releaseSpriteSequence(&sequence);
    EXPECT_EQ(sprite, nullptr);
    EXPECT_EQ(sequence, nullptr);
}

}  // namespace

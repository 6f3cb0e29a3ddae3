// mireval-setup --video with a file the saver cannot use: each exits
// non-zero with one line naming the file and the reason, and an earlier
// install stays as it was, byte for byte, with no staging files left.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "convert/conversion_fixture.h"
#include "convert/source_files.h"
#include "support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;

// Writes the first half of a file's bytes, rounded down, to imitate a download or copy that broke
// off.
void cutInHalf(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(to, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
}

// Gives each test its own machine with a working install on it, and a set of good and bad inputs
// beside it.
class RefusedInput : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no refusal is judged on inputs
    // that were never made.
    void SetUp() override {
        const std::string kit = mediaFixture("kit --frames 2 --seconds 1");
        ASSERT_FALSE(kit.empty());
        // With something installed, the later comparisons can show that a refused run neither
        // replaces nor removes it.
        ASSERT_EQ(setup.run("--media '" + kit + "'").code, 0) << "the earlier install";
        SourceVideo good;
        good.seconds = 4;
        good.audioEncoder = "aac";
        ASSERT_TRUE(writeSourceVideo(at("good.mp4"), good));
        ASSERT_TRUE(writeSourceVideo(at("good.mkv"), good));
        SourceVideo silent;
        silent.encoder = "libvpx-vp9";
        ASSERT_TRUE(writeSourceVideo(at("silent.webm"), silent));
        ASSERT_TRUE(writeSourceSound(at("tone.flac"), SourceSound{}));
        std::ofstream(at("notes.txt")) << "a shopping list\nmilk\n";
        // Opening the temporary stream and closing it at once leaves a file of zero bytes.
        std::ofstream(at("empty.mp4"));
        // The containers break differently: an MP4 often has its index at the end and then cannot
        // be opened without it, while a Matroska file can be read up to the cut.
        cutInHalf(at("good.mp4"), at("cut.mp4"));
        cutInHalf(at("good.mkv"), at("cut.mkv"));
        // This folder stays empty. The mixed one holds a good video before the text file, so the
        // setup has to look past the first entry.
        fs::create_directories(at("holiday"));
        fs::create_directories(at("mixed"));
        fs::copy_file(at("good.mp4"), at("mixed/1.mp4"));
        fs::copy_file(at("notes.txt"), at("mixed/2.txt"));
    }
    std::string at(const std::string& name) { return setup.root + "/" + name; }

    ConversionFixture setup;
};

// Where several inputs are given, the line must name the bad one: the file inside the mixed
// folder, or the second of two videos.
TEST_F(RefusedInput, EachIsNamedWithItsReasonAndChangesNothing) {
    struct Case {
        std::string arguments;
        std::string named;  // the file the line names
        const char* reason;
    } cases[] = {
        {"--video '" + at("missing.mp4") + "'", at("missing.mp4"), "no such file"},
        {"--video '" + at("holiday") + "'", at("holiday"), "folder"},
        {"--video '" + at("mixed") + "'", at("mixed/2.txt"), "not a media file"},
        {"--video '" + at("good.mp4") + "' --video '" + at("cut.mkv") + "'", at("cut.mkv"), "cut short"},
        {"--video '" + at("notes.txt") + "'", at("notes.txt"), "not a media file"},
        {"--video '" + at("tone.flac") + "'", at("tone.flac"), "no video stream"},
        {"--video '" + at("empty.mp4") + "'", at("empty.mp4"), "empty"},
        {"--video '" + at("cut.mp4") + "'", at("cut.mp4"), "cut short"},
        {"--video '" + at("cut.mkv") + "'", at("cut.mkv"), "cut short"},
        {"--video '" + at("good.mp4") + "' --sound '" + at("silent.webm") + "'", at("silent.webm"), "no audio stream"},
        {"--video '" + at("good.mp4") + "' --sound '" + at("missing.flac") + "'", at("missing.flac"), "no such file"},
    };
    // One snapshot serves all the cases, since none may change the machine; a change made by one
    // case would make the later ones fail too.
    const auto before = setup.machineFiles();
    for (const Case& c : cases) {
        const SetupRun run = setup.run(c.arguments);
        EXPECT_NE(run.code, 0) << c.arguments;
        // Counts newlines, so an extra warning fails the case, and so does a message without a
        // line end.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
        EXPECT_NE(run.err.find(c.named + ": "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        // EXPECT_TRUE on the comparison keeps a failure from printing the bytes of every installed
        // file.
        EXPECT_TRUE(setup.machineFiles() == before) << c.arguments << " changed the machine";
    }
}

// Each case copies the kit that SetUp installed successfully and spoils one file, so the refusal
// can be put down to that file.
TEST_F(RefusedInput, AMediaFolderTheSaverCannotPlayIsNotInstalled) {
    const std::string kit = mediaFixture("kit --frames 2 --seconds 1");
    struct Case {
        const char* name;
        std::string replacement;  // a generator fixture put in its place; "" removes the file
        const char* reason;
    } cases[] = {
        {"screen0.dat", mediaFixture("numbered --frames 2 --tag none"), "no video decompressor"},
        {"screen0.dat", mediaFixture("novideo"), "no video stream"},
        {"screen1.dat", mediaFixture("audio --empty"), "holds no sound"},
        {"screen1.dat", "", "missing"},
        {"help.dat", "", "missing"},
        {"l_0000.dat", mediaFixture("novideo"), "not a true-colour TGA"},
    };
    const auto before = setup.machineFiles();
    for (const Case& c : cases) {
        const std::string folder = at(std::string("media-") + c.name);
        // Two cases can share a folder name, as those for screen0.dat do, and fs::copy throws when
        // a target file already exists.
        fs::remove_all(folder);
        fs::copy(kit, folder);
        // The copied kit already holds a file of this name, so the replacement needs
        // overwrite_existing.
        if (c.replacement.empty()) fs::remove(folder + "/" + c.name);
        else fs::copy_file(c.replacement, folder + "/" + c.name, fs::copy_options::overwrite_existing);
        const SetupRun run = setup.run("--media '" + folder + "'");
        EXPECT_EQ(run.code, 1) << c.name;
        EXPECT_NE(run.err.find(folder + "/" + c.name + ": "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_TRUE(setup.machineFiles() == before) << c.name << " changed the machine";
    }
    // The source tree is no media folder.
    const SetupRun tree = setup.run("--media '" MIREVAL_SOURCE_DIR "'");
    EXPECT_EQ(tree.code, 1);
    // A folder with none of the media is reported by its missing screen0.dat.
    EXPECT_NE(tree.err.find("screen0.dat: is missing"), std::string::npos) << tree.err;
}

}  // namespace

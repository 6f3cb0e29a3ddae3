// Media left in odd states by runs that did not end normally: a stored file
// always wins over a leftover under its playing name, and a file that is no
// regular file fails the run instead of hanging it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "session/session_fixture.h"

namespace {

using platform::sim::SimEvents;

// The leftover screen0.avi holds no video at all: had the run opened it,
// it would end with the media message.
TEST(StaleMedia, AStoredFileBesideALeftoverPlaysAndTheLeftoverStays) {
    SessionFixture machine;
    machine.replaceMediaFile("screen0.avi", "novideo");
    machine.sim.events.at(5, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);
    EXPECT_GE(machine.shownFrameNumbers().size(), 3u);
    EXPECT_TRUE(machine.sim.dialogs.messageBoxes.empty());
    EXPECT_EQ(machine.mediaFiles(), (std::set<std::string>{"screen0.avi", "screen0.dat", "screen1.dat"}));
}

struct OddFileCase {
    const char* name;
    const char* replaced;  // the media file put in its place
};

class OddMediaFile : public ::testing::TestWithParam<OddFileCase> {};

// A FIFO is never opened for reading, which would wait for a writer for
// ever: the run ends at once with the media message, names restored.
TEST_P(OddMediaFile, FailsTheRunWithTheMediaMessageInsteadOfWaiting) {
    SessionFixture machine;
    const std::string path = machine.mediaHostFolder() + "/" + GetParam().replaced;
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    EXPECT_EQ(machine.run(), 255);
    ASSERT_EQ(machine.sim.dialogs.messageBoxes.size(), 1u);
    EXPECT_EQ(machine.sim.dialogs.messageBoxes[0].text, "Screensaver media files not found, try to reinstall it");
    EXPECT_EQ(machine.mediaFiles(), (std::set<std::string>{"screen0.dat", "screen1.dat"}));
}

INSTANTIATE_TEST_SUITE_P(StaleMedia, OddMediaFile,
                         ::testing::Values(OddFileCase{"VideoIsAFifo", "screen0.dat"},
                                           OddFileCase{"SoundIsAFifo", "screen1.dat"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

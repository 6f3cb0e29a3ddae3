// mireval-setup --autostart run as a program: the starter lands in the
// machine folder and the autostart entry's Exec line names it and the
// machine, quoted as the desktop entry format wants whatever the folder's
// name holds.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mireval-autostart-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // A folder the saver can play: the setup checks it before it installs.
        const std::string kit = mediaFixture("kit --frames 2 --seconds 1");
        ASSERT_FALSE(kit.empty()) << "the media generator failed";
        fs::copy(kit, root + "/media");
        std::ofstream(root + "/program") << "#!/bin/sh\n";
        std::ofstream(root + "/starter") << "#!/bin/sh\n";
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs the setup with the machine folder and XDG_CONFIG_HOME inside root.
    int setup(const std::string& machine, const std::string& arguments) {
        const std::string command = "MIREVAL_MACHINE='" + machine + "' XDG_CONFIG_HOME='" + root + "/config' '" +
                                    MIREVAL_SETUP + "' " + arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string entry() {
        std::ifstream in(root + "/config/autostart/mireval-starter.desktop");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string root;
};

TEST_F(AutostartTest, TheEntryRunsTheMachinesStarterForThatMachine) {
    const std::string machine = root + "/my machine $HOME 100% \\x";
    ASSERT_EQ(setup(machine, "--program '" + root + "/program' --media '" + root + "/media' --autostart --starter '" +
                                 root + "/starter'"),
              0);
    EXPECT_TRUE(fs::exists(machine + "/mireval-starter"));
    const std::string quoted = root + "/my machine \\\\$HOME 100%% \\\\\\\\x";
    EXPECT_NE(entry().find("\nExec=\"" + quoted + "/mireval-starter\" --machine \"" + quoted + "\"\n"),
              std::string::npos)
        << entry();
    EXPECT_NE(entry().find("[Desktop Entry]\nType=Application\n"), std::string::npos);
}

TEST_F(AutostartTest, NeedsAnInstallAndAStarterFile) {
    const std::string machine = root + "/machine";
    EXPECT_EQ(setup(machine, "--autostart"), 2);
    EXPECT_EQ(setup(machine, "--program '" + root + "/program' --media '" + root + "/media' --autostart --starter '" +
                                 root + "/none'"),
              1);
    EXPECT_FALSE(fs::exists(root + "/config/autostart/mireval-starter.desktop"));
    EXPECT_EQ(setup(machine, "--logon --autostart"), 2);
}

}  // namespace

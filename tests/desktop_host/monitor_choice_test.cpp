// The monitor choice: MIREVAL_MONITORS over the machine's monitors.txt over
// the default, a word that is neither choice passed over for the next
// source, a huge file read no further than its start, and the setup's store
// read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop/settings/monitor_choice.h"

namespace {

using namespace platform::desktop;
namespace fs = std::filesystem;

class MonitorChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("MIREVAL_MONITORS");
        folder_ = fs::temp_directory_path() / ("monitor-choice-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        unsetenv("MIREVAL_MONITORS");
        fs::remove_all(folder_);
    }
    void writeFile(const std::string& text) { std::ofstream(monitorChoiceFile(folder_)) << text; }

    std::string folder_;
};

TEST_F(MonitorChoiceTest, TheVariableBeatsTheFileWhichBeatsTheDefault) {
    struct Case {
        const char* what;
        const char* variable;  // null: unset
        const char* file;      // null: no file
        MonitorChoice wanted;
    };
    const Case cases[] = {
        {"nothing", nullptr, nullptr, MonitorChoice::all},
        {"the file", nullptr, "primary\n", MonitorChoice::primary},
        {"the file, spaces and CR", nullptr, "  primary \r\n", MonitorChoice::primary},
        {"the variable over the file", "all", "primary\n", MonitorChoice::all},
        {"the variable alone", "primary", nullptr, MonitorChoice::primary},
        {"a bad variable: the file", "both", "primary\n", MonitorChoice::primary},
        {"a bad file: the default", nullptr, "Primary\n", MonitorChoice::all},
        {"an empty file: the default", nullptr, "", MonitorChoice::all},
        {"an empty variable is unset", "", "primary\n", MonitorChoice::primary},
    };
    for (const Case& c : cases) {
        fs::remove(monitorChoiceFile(folder_));
        if (c.file) writeFile(c.file);
        if (c.variable)
            setenv("MIREVAL_MONITORS", c.variable, 1);
        else
            unsetenv("MIREVAL_MONITORS");
        EXPECT_EQ(monitorChoice(folder_), c.wanted) << c.what;
    }
}

TEST_F(MonitorChoiceTest, ABadFileIsLeftAsItIs) {
    writeFile("sideways\n");
    EXPECT_EQ(monitorChoice(folder_), MonitorChoice::all);
    std::ifstream file(monitorChoiceFile(folder_));
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(line, "sideways");
}

// What this process has read so far, in bytes, through every read call.
long long bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string name;
    long long count = -1;
    while (io >> name >> count)
        if (name == "rchar:") return count;
    return -1;
}

// A bad word of any length reaches standard error as a short piece of it,
// and a file without a line break is read only as far as a word can reach.
TEST_F(MonitorChoiceTest, AHugeBadWordIsReadAndQuotedOnlyInPart) {
    struct Case {
        const char* what;
        bool inFile;  // else in the variable
    };
    constexpr size_t hugeLength = 64 << 20;
    for (const Case& c : {Case{"a file of one 64 MB line", true}, Case{"a variable of a 64 KB word", false}}) {
        const std::string word(c.inFile ? 0 : 64 << 10, 'x');
        if (c.inFile) {
            std::ofstream(monitorChoiceFile(folder_)) << "primaryyy";
            fs::resize_file(monitorChoiceFile(folder_), hugeLength);  // zeros after the word, no line break
            unsetenv("MIREVAL_MONITORS");
        } else {
            fs::remove(monitorChoiceFile(folder_));
            setenv("MIREVAL_MONITORS", word.c_str(), 1);
        }
        const long long readBefore = bytesReadSoFar();
        ASSERT_GE(readBefore, 0) << "no /proc/self/io";
        testing::internal::CaptureStderr();
        EXPECT_EQ(monitorChoice(folder_), MonitorChoice::all) << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_LT(bytesReadSoFar() - readBefore, 1 << 20) << c.what;
        EXPECT_LT(said.size(), 300u) << c.what;
        EXPECT_NE(said.find(c.inFile ? "says \"primaryyy" : "says \"xxxxxxxxxx"), std::string::npos)
            << c.what << ": " << said.substr(0, 300);
    }
}

TEST_F(MonitorChoiceTest, TheStoredChoiceReadsBack) {
    std::string why;
    for (MonitorChoice choice : {MonitorChoice::primary, MonitorChoice::all}) {
        ASSERT_TRUE(storeMonitorChoice(folder_, choice, why)) << why;
        EXPECT_EQ(monitorChoice(folder_), choice);
    }
    EXPECT_FALSE(fs::exists(monitorChoiceFile(folder_) + ".new"));
}

// A link planted at the store's temporary name, to a file or to nowhere, is
// not written through: the store fails with why, and neither the file it
// leads to nor the place it names is touched.
TEST_F(MonitorChoiceTest, ALinkAtTheTemporaryFileIsNotWrittenThrough) {
    const std::string elsewhere = folder_ + "/elsewhere.txt";
    for (const bool dangling : {false, true}) {
        fs::remove(elsewhere);
        if (!dangling) std::ofstream(elsewhere) << "elsewhere";
        fs::remove(monitorChoiceFile(folder_) + ".new");
        fs::create_symlink(elsewhere, monitorChoiceFile(folder_) + ".new");
        std::string why;
        EXPECT_FALSE(storeMonitorChoice(folder_, MonitorChoice::primary, why)) << dangling;
        EXPECT_NE(why.find("monitors.txt.new"), std::string::npos) << why;
        EXPECT_EQ(fs::exists(elsewhere), !dangling);
        if (!dangling) {
            std::ifstream in(elsewhere);
            std::string line;
            std::getline(in, line);
            EXPECT_EQ(line, "elsewhere");
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(monitorChoiceFile(folder_))));
    }
}

TEST_F(MonitorChoiceTest, AStoreIntoAMissingFolderFailsWithWhy) {
    std::string why;
    EXPECT_FALSE(storeMonitorChoice(folder_ + "/missing", MonitorChoice::primary, why));
    EXPECT_NE(why.find("missing"), std::string::npos);
}

}  // namespace

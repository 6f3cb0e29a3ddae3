// system.ini and other profile files through the profile calls.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sim/sim_machine.h"

namespace {

// Writes and reads a Windows profile file on a simulated machine and compares the file's raw bytes
// with what the calls should leave there. A test may first put the text straight into the
// machine's drive folder, then goes through the Win32 calls, and looks at the result either
// through them again or in the file itself. Both file helpers open in binary mode, so line endings
// are compared as stored.
class ProfileTest : public ::testing::Test {
protected:
    platform::sim::SimMachine sim;

    std::string systemIniPath() { return sim.driveFolder() + "/WINDOWS/system.ini"; }
    void putSystemIni(const std::string& text) { std::ofstream(systemIniPath(), std::ios::binary) << text; }
    std::string systemIni() {
        std::ifstream in(systemIniPath(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // The default fallback "none" lets a test tell a missing key from an empty value.
    std::string get(const char* section, const char* key, const char* fallback = "none") {
        char buffer[128];
        GetPrivateProfileStringA(section, key, fallback, buffer, sizeof buffer, "system.ini");
        return buffer;
    }
};

TEST_F(ProfileTest, WritingCreatesTheFileInTheWindowsFolder) {
    EXPECT_TRUE(WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "C:\\WINDOWS\\MIREVA~1.SCR", "system.ini"));
    EXPECT_EQ(systemIni(), "[boot]\r\nSCRNSAVE.EXE=C:\\WINDOWS\\MIREVA~1.SCR\r\n");
    EXPECT_EQ(get("BOOT", "scrnsave.exe"), "C:\\WINDOWS\\MIREVA~1.SCR");
}

TEST_F(ProfileTest, WritingReplacesTheKeyIgnoringCaseAndKeepsEverythingElse) {
    putSystemIni("; machine settings\n[386Enh]\nwoafont=dosapp.fon\n\n[Boot]\nshell=Explorer.exe\nscrnsave.exe=OLD.SCR\n"
                 "\n[drivers]\nwave=x.drv\n");
    EXPECT_TRUE(WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "NEW.SCR", "C:\\WINDOWS\\SYSTEM.INI"));
    // The input had bare \n endings and comes back with \r\n throughout, so a write normalises the
    // whole file. The old spellings [Boot] and scrnsave.exe stay; only the value changes.
    EXPECT_EQ(systemIni(),
              "; machine settings\r\n[386Enh]\r\nwoafont=dosapp.fon\r\n\r\n[Boot]\r\nshell=Explorer.exe\r\n"
              "scrnsave.exe=NEW.SCR\r\n\r\n[drivers]\r\nwave=x.drv\r\n");
    EXPECT_TRUE(WritePrivateProfileStringA("boot", "new key", "1", "system.ini"));
    EXPECT_EQ(get("boot", "NEW KEY"), "1");
    // The new key goes before the blank line that parts the sections, not after it.
    EXPECT_NE(systemIni().find("new key=1\r\n\r\n[drivers]"), std::string::npos) << "added at the section's end";
}

TEST_F(ProfileTest, NullValueDeletesTheKeyAndNullKeyTheSection) {
    putSystemIni("[boot]\r\nshell=Explorer.exe\r\nSCRNSAVE.EXE=C:\\WINDOWS\\MIREVA~1.SCR\r\n[drivers]\r\nwave=x.drv\r\n");
    EXPECT_TRUE(WritePrivateProfileStringA("Boot", "scrnsave.exe", nullptr, "system.ini"));
    EXPECT_EQ(systemIni(), "[boot]\r\nshell=Explorer.exe\r\n[drivers]\r\nwave=x.drv\r\n");
    EXPECT_EQ(get("boot", "SCRNSAVE.EXE"), "none");
    // The section's header goes together with shell, the key still left in it.
    EXPECT_TRUE(WritePrivateProfileStringA("BOOT", nullptr, nullptr, "system.ini"));
    EXPECT_EQ(systemIni(), "[drivers]\r\nwave=x.drv\r\n");
}

TEST_F(ProfileTest, DeletingFromAMissingFileCreatesNothing) {
    EXPECT_TRUE(WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", nullptr, "system.ini"));
    EXPECT_FALSE(std::filesystem::exists(systemIniPath()));
    // A write creates a missing file but not a missing folder.
    EXPECT_FALSE(WritePrivateProfileStringA("boot", "x", "1", "C:\\missing\\x.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(ProfileTest, ReadingCutsToTheBufferAndListsKeys) {
    putSystemIni("[boot]\r\nshell = \"Explorer.exe\" \r\nSCRNSAVE.EXE=abc\r\n");
    EXPECT_EQ(get("boot", "shell"), "Explorer.exe") << "blanks and quotes stripped";
    char small[3];
    // Three bytes hold two characters and the terminator, so "abc" is cut to "ab" and the answer
    // is 2.
    EXPECT_EQ(GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", small, sizeof small, "system.ini"), 2u);
    EXPECT_STREQ(small, "ab");
    char list[64];
    const DWORD length = GetPrivateProfileStringA("boot", nullptr, "", list, sizeof list, "system.ini");
    // "shell" and its terminator take 6 bytes, "SCRNSAVE.EXE" and its own 13, together 19; the
    // closing terminator is the 20th byte compared below.
    EXPECT_EQ(length, 19u) << "the final terminator not counted";
    EXPECT_EQ(std::string(list, length + 1), std::string("shell\0SCRNSAVE.EXE\0\0", 20));
    EXPECT_EQ(get("other", "x", "fallback  "), "fallback");
}

}  // namespace

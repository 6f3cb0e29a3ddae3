// Files the host makes odd: FIFOs on drive C:, folders that cannot be made,
// a registry file with its own mode, owner or symlink, moved files put back,
// no file descriptor left.
#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/linux/file_store.h"
#include "desktop/linux/settings_file.h"
#include "desktop/sdl/desktop_machine.h"
#include "kernel/drive.h"
#include "kernel/moved_files.h"
#include "registry/registry.h"
#include "sim/sim_machine.h"
#include "win/crt.h"

namespace {

namespace fs = std::filesystem;

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "mireval-hostile-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

std::string contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Opening a FIFO for reading waits for a writer; the test would hang, not fail.
TEST(HostileFiles, AFifoOnDriveCIsRefusedWithoutWaiting) {
    platform::sim::SimMachine sim;
    const std::string fifo = sim.driveFolder() + "/pipe.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const char* mode : {"rb", "r+b", "wb"}) {
        EXPECT_EQ(crt::fopen("C:\\pipe.dat", mode), nullptr) << mode;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << mode;
    }
    AVIFileInit();
    PAVIFILE file = nullptr;
    EXPECT_NE(AVIFileOpenA(&file, "C:\\pipe.dat", OF_READ, nullptr), 0);
    AVIFileExit();
}

TEST(HostileFiles, AFolderThatCannotBeMadeIsReportedNotThrown) {
    TemporaryFolder root;
    std::ofstream(root.path + "/file") << "x";
    std::string why;
    EXPECT_FALSE(platform::prepareDriveFolder(root.path + "/file/drive_c", why));
    EXPECT_NE(why.find("cannot create the folder " + root.path + "/file/drive_c"), std::string::npos) << why;
    EXPECT_FALSE(platform::prepareDriveFolder(root.path + "/file", why));
    EXPECT_NE(why.find("cannot create the folder " + root.path + "/file: "), std::string::npos) << why;
    EXPECT_TRUE(platform::prepareDriveFolder(root.path + "/new/drive_c", why)) << why;
    EXPECT_TRUE(fs::is_directory(root.path + "/new/drive_c/WINDOWS"));
}

TEST(HostileFiles, AtomicWritesKeepModeAndOwner) {
    TemporaryFolder root;
    const std::string file = root.path + "/registry.txt";
    std::ofstream(file) << "old";
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    const bool canGiveAway = ::geteuid() == 0;
    if (canGiveAway) {
        ASSERT_EQ(::chown(file.c_str(), 4321, 4321), 0);
    }
    ASSERT_TRUE(platform::desktop::writeFileAtomically(file, "new"));
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    if (canGiveAway) {
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4321u);
    }
    EXPECT_EQ(contents(file), "new");
}

TEST(HostileFiles, AtomicWritesGoThroughASymlinkToItsTarget) {
    TemporaryFolder root;
    fs::create_directories(root.path + "/real");
    const std::string target = root.path + "/real/registry.txt", link = root.path + "/registry.txt";
    std::ofstream(target) << "old";
    fs::create_symlink(target, link);
    ASSERT_TRUE(platform::desktop::writeFileAtomically(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(target), "new");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root.path + "/real")) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file left behind";
}

// The machine folder's lock files are opened without following a link: a
// link planted at registry.txt.lock or system-settings.txt.lock, to a file
// or to nowhere, fails the change, and nothing is made or changed where it
// leads.
TEST(HostileFiles, ALinkPlantedAtAMachineLockFileIsNotFollowed) {
    for (const bool dangling : {false, true}) {
        TemporaryFolder root;
        const std::string machine = root.path + "/machine";
        fs::create_directories(machine);
        for (const char* name : {"registry.txt", "system-settings.txt"}) {
            const std::string elsewhere = root.path + "/elsewhere-" + name;
            if (!dangling) std::ofstream(elsewhere) << "elsewhere";
            fs::create_symlink(elsewhere, machine + "/" + name + ".lock");
        }
        testing::internal::CaptureStderr();
        {
            platform::desktop::DesktopMachine desktop(machine);
            EXPECT_FALSE(
                platform::machine().service<platform::Registry>().setDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Links", "n", 1));
            platform::desktop::SettingsFile settings(machine + "/system-settings.txt");
            EXPECT_FALSE(settings.set(platform::SystemSetting::ScreenSaveTimeout, 120));
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot lock the registry file " + machine + "/registry.txt.lock"), std::string::npos)
            << said;
        for (const char* name : {"registry.txt", "system-settings.txt"}) {
            const std::string elsewhere = root.path + "/elsewhere-" + name;
            EXPECT_EQ(fs::exists(elsewhere), !dangling) << elsewhere;
            if (!dangling) {
                EXPECT_EQ(contents(elsewhere), "elsewhere") << elsewhere;
            }
            EXPECT_FALSE(fs::exists(machine + "/" + name)) << name;
        }
    }
}

// What the wind-up bound relies on: every file MoveFileA moved goes back,
// a file moved back already is not touched, a taken old name is left alone.
TEST(HostileFiles, MovedFilesGoBackUnderTheirOldNames) {
    platform::sim::SimMachine sim;
    const std::string drive = sim.driveFolder();
    for (const char* name : {"a.dat", "b.dat", "c.dat"}) std::ofstream(drive + "/" + name) << name;
    ASSERT_TRUE(MoveFileA("C:\\a.dat", "C:\\a.avi"));
    ASSERT_TRUE(MoveFileA("C:\\a.avi", "C:\\a.tmp"));
    ASSERT_TRUE(MoveFileA("C:\\b.dat", "C:\\b.wav"));
    ASSERT_TRUE(MoveFileA("C:\\b.wav", "C:\\b.dat"));
    ASSERT_TRUE(MoveFileA("C:\\c.dat", "C:\\c.avi"));
    std::ofstream(drive + "/c.dat") << "new";
    platform::machine().service<platform::MovedFiles>().putBack();
    EXPECT_EQ(contents(drive + "/a.dat"), "a.dat");
    EXPECT_FALSE(fs::exists(drive + "/a.tmp"));
    EXPECT_EQ(contents(drive + "/b.dat"), "b.dat");
    EXPECT_EQ(contents(drive + "/c.dat"), "new");
    EXPECT_EQ(contents(drive + "/c.avi"), "c.dat");
}

// Every descriptor the process may still open, taken under a low limit
// while it lives; the limit and the descriptors are given back after.
class NoDescriptorLeft {
public:
    static constexpr rlim_t limit = 256;
    NoDescriptorLeft() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        struct rlimit low = saved_;
        low.rlim_cur = std::min(saved_.rlim_cur, limit);
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
    }
    ~NoDescriptorLeft() {
        for (int fd : taken_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    struct rlimit saved_ {};
    std::vector<int> taken_;
};

struct ShortageCase {
    const char* name;
    std::function<bool()> call;  // true when it worked
};

class DescriptorShortage : public testing::TestWithParam<ShortageCase> {};

// A call that fails for want of a descriptor fails as it must, and the
// process says the real cause once on standard error, the limit named: the
// program's own message would have the user look for missing files.
TEST_P(DescriptorShortage, IsSaidOnceWithTheLimit) {
    const ShortageCase& c = GetParam();
    platform::sim::SimMachine sim;
    fs::create_directories(sim.driveFolder() + "/Media");
    std::ofstream(sim.driveFolder() + "/Media/screen0.dat") << "RIFF";
    AVIFileInit();
    // Once with descriptors to spare, so that the call meets nothing new
    // without them.
    testing::internal::CaptureStderr();
    c.call();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    {
        const NoDescriptorLeft none;
        EXPECT_FALSE(c.call());
        EXPECT_FALSE(c.call());
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("mireval: out of file descriptors: this process may have at most " +
                        std::to_string(NoDescriptorLeft::limit) + " files open at once (ulimit -n)"),
              std::string::npos)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(fs::exists(sim.driveFolder() + "/Media/screen0.dat"));
    AVIFileExit();
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DescriptorShortage,
    testing::Values(ShortageCase{"Open",
                                 [] {
                                     crt::FILE* file = crt::fopen("C:\\Media\\screen0.dat", "rb");
                                     return file && crt::fclose(file) == 0;
                                 }},
                    ShortageCase{"RenameToPlay",
                                 [] {
                                     return MoveFileA("C:\\Media\\screen0.dat", "C:\\Media\\screen0.avi") &&
                                            MoveFileA("C:\\Media\\screen0.avi", "C:\\Media\\screen0.dat");
                                 }},
                    ShortageCase{"OpenAsAvi",
                                 [] {
                                     PAVIFILE file = nullptr;
                                     // Not a whole AVI: with descriptors it is opened and refused as such.
                                     const HRESULT opened = AVIFileOpenA(&file, "C:\\Media\\screen0.dat", OF_READ, nullptr);
                                     if (file) AVIFileRelease(file);
                                     return opened != AVIERR_FILEOPEN;
                                 }},
                    ShortageCase{"FindInAnotherCase",
                                 [] { return GetFileAttributesA("C:\\MEDIA\\SCREEN0.DAT") != INVALID_FILE_ATTRIBUTES; }}),
    [](const testing::TestParamInfo<ShortageCase>& info) { return info.param.name; });

}  // namespace

// Drive C: is a boundary: host symlinks on it work while they lead to a
// place on the drive, and every call refuses a path through one that leads
// out, as a folder that is not there.
#include <gtest/gtest.h>

#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/drive.h"
#include "sim/sim_machine.h"
#include "win/crt.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file below a folder with its content, and every folder.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        found[entry.path().string()] = entry.is_directory() ? "<folder>" : contents(entry.path());
    return found;
}

enum class Side { Inside, Outside, OutsideClimbing, OutsideSibling };
const char* const sideNames[] = {"Inside", "Outside", "OutsideClimbing", "OutsideSibling"};
enum class Kind { File, Folder };

// On the drive: C:\Real\file.txt and C:\Real\Folder\f.txt, and links to
// them in C:\Links; beside the drive, the same files outside the machine
// and links to those (by an absolute path, by a relative one whose ".."
// climbs out of the drive, and by an absolute path into a sibling folder
// whose name starts with the drive folder's, as drive_c.old does). The
// drive also has C:\old and C:\.old, where a link into the sibling would
// land if its path were taken for one below the drive's root.
class LinkedDrive {
public:
    LinkedDrive() {
        const fs::path drive = sim.driveFolder();
        std::string pattern = (fs::temp_directory_path() / "mireval-outside-XXXXXX").string();
        outside = ::mkdtemp(pattern.data());
        sibling = drive.string() + ".old";
        for (const fs::path& root : {drive / "Real", outside, sibling, drive / "old", drive / ".old"}) {
            fs::create_directories(root / "Folder");
            std::ofstream(root / "file.txt") << (root == outside || root == sibling ? "outside" : "inside");
            std::ofstream(root / "Folder" / "f.txt") << "in a folder";
        }
        const fs::path links = drive / "Links";
        fs::create_directories(links);
        fs::create_symlink("../Real/file.txt", links / "fileInside");
        fs::create_symlink(drive / "Real" / "Folder", links / "folderInside");
        fs::create_symlink(outside / "file.txt", links / "fileOutside");
        fs::create_symlink(outside / "Folder", links / "folderOutside");
        const fs::path climb = fs::relative(outside, links);
        fs::create_symlink(climb / "file.txt", links / "fileOutsideClimbing");
        fs::create_symlink(climb / "Folder", links / "folderOutsideClimbing");
        fs::create_symlink(sibling / "file.txt", links / "fileOutsideSibling");
        fs::create_symlink(sibling / "Folder", links / "folderOutsideSibling");
    }
    ~LinkedDrive() {
        std::error_code ignored;
        fs::remove_all(outside, ignored);
        fs::remove_all(sibling, ignored);
    }

    static std::string link(Kind kind, Side side) {
        return std::string("C:\\Links\\") + (kind == Kind::File ? "file" : "folder") +
               sideNames[static_cast<int>(side)];
    }
    // Every file and folder beside the drive, with its content.
    std::map<std::string, std::string> outsideState() const {
        auto state = snapshot(outside);
        state.merge(snapshot(sibling));
        return state;
    }

    platform::sim::SimMachine sim;
    fs::path outside;
    fs::path sibling;
};

// A call given the link: for a file link the file itself, for a folder link
// the folder, or (file calls) the file in it.
struct Call {
    const char* name;
    bool onFolderItself;  // with a folder link: acts on the folder, not on a file in it
    bool forFileLinks;
    std::function<bool(const std::string& path)> run;
};

bool opensAndReads(const std::string& path) {
    crt::FILE* file = crt::fopen(path.c_str(), "rb");
    if (!file) return false;
    char byte;
    const bool read = crt::fread(&byte, 1, 1, file) == 1;
    crt::fclose(file);
    return read;
}

bool finds(const std::string& pattern) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

const std::vector<Call>& calls() {
    static const std::vector<Call> all = {
        {"Open", false, true, opensAndReads},
        {"OpenForWriting", false, true,
         [](const std::string& path) {
             crt::FILE* file = crt::fopen(path.c_str(), "ab");
             return file && crt::fclose(file) == 0;
         }},
        {"Create", true, false,
         [](const std::string& path) {
             crt::FILE* file = crt::fopen((path + "\\new.txt").c_str(), "wb");
             return file && crt::fclose(file) == 0;
         }},
        {"Attributes", false, true,
         [](const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }},
        {"FolderAttributes", true, false,
         [](const std::string& path) {
             return GetFileAttributesA(path.c_str()) == FILE_ATTRIBUTE_DIRECTORY;
         }},
        {"ShortPath", false, true,
         [](const std::string& path) {
             char shortPath[MAX_PATH];
             return GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath) != 0;
         }},
        {"FindByName", false, true, finds},
        {"FindInFolder", true, false, [](const std::string& path) { return finds(path + "\\*.*"); }},
        {"Rename", false, true, [](const std::string& path) { return MoveFileA(path.c_str(), "C:\\moved.txt") != 0; }},
        {"RenameInto", false, false,
         [](const std::string& path) {
             std::ofstream(platform::machine().service<platform::Drive>().hostRoot() + "/other.txt") << "other";
             return MoveFileA("C:\\other.txt", (path + ".renamed").c_str()) != 0;
         }},
        {"Delete", false, true, [](const std::string& path) { return DeleteFileA(path.c_str()) != 0; }},
        {"Copy", false, true,
         [](const std::string& path) { return CopyFileA(path.c_str(), "C:\\copy.txt", FALSE) != 0; }},
        {"CopyOnto", false, true,
         [](const std::string& path) {
             std::ofstream(platform::machine().service<platform::Drive>().hostRoot() + "/source.txt") << "new";
             return CopyFileA("C:\\source.txt", path.c_str(), FALSE) != 0;
         }},
        {"ProfileWrite", false, true,
         [](const std::string& path) { return WritePrivateProfileStringA("boot", "k", "v", path.c_str()) != 0; }},
        {"CreateFolder", true, false,
         [](const std::string& path) { return CreateDirectoryA((path + "\\New").c_str(), nullptr) != 0; }},
        {"RemoveFolder", true, false, [](const std::string& path) { return RemoveDirectoryA(path.c_str()) != 0; }},
        {"CurrentFolder", true, false, [](const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }},
    };
    return all;
}

struct LinkCase {
    const Call* call;
    Kind kind;
    Side side;
    std::string name;
};

std::vector<LinkCase> linkCases() {
    std::vector<LinkCase> cases;
    for (const Call& call : calls())
        for (Kind kind : {Kind::File, Kind::Folder}) {
            if (kind == Kind::File && !call.forFileLinks) continue;
            for (Side side : {Side::Inside, Side::Outside, Side::OutsideClimbing, Side::OutsideSibling})
                cases.push_back({&call, kind, side,
                                 std::string(call.name) + (kind == Kind::File ? "_FileLink_" : "_FolderLink_") +
                                     sideNames[static_cast<int>(side)]});
        }
    return cases;
}

class DriveLinks : public testing::TestWithParam<LinkCase> {};

TEST_P(DriveLinks, WorkInsideTheDriveAndAreNotFoundOutsideIt) {
    const LinkCase& c = GetParam();
    LinkedDrive drive;
    std::string path = LinkedDrive::link(c.kind, c.side);
    if (c.kind == Kind::Folder && !c.call->onFolderItself) path += "\\f.txt";
    const auto outsideBefore = drive.outsideState();

    SetLastError(0);
    const bool worked = c.call->run(path);
    const DWORD error = GetLastError();

    if (c.side == Side::Inside) {
        EXPECT_TRUE(worked) << path << " (error " << error << ")";
    } else {
        EXPECT_FALSE(worked) << path;
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << path;
    }
    // Nothing outside the machine changed, whatever the call.
    EXPECT_EQ(drive.outsideState(), outsideBefore);
}

INSTANTIATE_TEST_SUITE_P(Calls, DriveLinks, testing::ValuesIn(linkCases()),
                         [](const testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

TEST(DriveLinks, DeletingALinkDeletesTheLinkNeverItsTarget) {
    LinkedDrive drive;
    const fs::path root = drive.sim.driveFolder();
    ASSERT_TRUE(DeleteFileA("C:\\Links\\fileInside"));
    EXPECT_FALSE(fs::is_symlink(root / "Links" / "fileInside"));
    EXPECT_EQ(contents(root / "Real" / "file.txt"), "inside");

    // A link to a folder goes with RemoveDirectoryA, the folder and its files stay.
    EXPECT_FALSE(DeleteFileA("C:\\Links\\folderInside"));
    ASSERT_TRUE(RemoveDirectoryA("C:\\Links\\folderInside"));
    EXPECT_FALSE(fs::is_symlink(root / "Links" / "folderInside"));
    EXPECT_EQ(contents(root / "Real" / "Folder" / "f.txt"), "in a folder");
}

TEST(DriveLinks, RenamingALinkMovesTheLinkAndItStillLeadsToItsTarget) {
    LinkedDrive drive;
    const fs::path root = drive.sim.driveFolder();
    ASSERT_TRUE(MoveFileA("C:\\Links\\folderInside", "C:\\Links\\renamed"));
    EXPECT_TRUE(fs::is_symlink(root / "Links" / "renamed"));
    EXPECT_TRUE(fs::is_directory(root / "Real" / "Folder"));
    EXPECT_TRUE(opensAndReads("C:\\Links\\renamed\\f.txt"));
}

TEST(DriveLinks, AFindListsLinksInsideByWhatTheyLeadToAndLeavesOutTheOthers) {
    LinkedDrive drive;
    std::map<std::string, DWORD> listed;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA("C:\\Links\\*.*", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do listed[data.cFileName] = data.dwFileAttributes;
    while (FindNextFileA(search, &data));
    FindClose(search);
    EXPECT_EQ(listed, (std::map<std::string, DWORD>{{".", FILE_ATTRIBUTE_DIRECTORY},
                                                    {"..", FILE_ATTRIBUTE_DIRECTORY},
                                                    {"fileInside", FILE_ATTRIBUTE_ARCHIVE},
                                                    {"folderInside", FILE_ATTRIBUTE_DIRECTORY}}));
}

// A profile write opens and creates names of its own beside the file: its
// lock and its temporary file. A link planted at one of them is never
// followed: the write is refused as a path through a link that leaves the
// drive is, and nothing outside nor the profile itself changes.
TEST(DriveLinks, ALinkPlantedAtAProfilesLockOrTemporaryFileIsNotFollowed) {
    for (const char* planted : {"system.ini.lock", "system.ini.new"}) {
        LinkedDrive drive;
        const fs::path windows = fs::path(drive.sim.driveFolder()) / "WINDOWS";
        std::ofstream(windows / "system.ini") << "[boot]\nkept=1\n";
        // Machine start-up work (a stale temporary's removal) is done before the link appears.
        char value[8];
        ASSERT_EQ(GetPrivateProfileStringA("boot", "kept", "", value, sizeof value, "system.ini"), 1u);
        fs::create_symlink(drive.outside / "file.txt", windows / planted);
        const auto outsideBefore = drive.outsideState();

        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA("boot", "k", "v", "system.ini")) << planted;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << planted;
        EXPECT_EQ(drive.outsideState(), outsideBefore) << planted;
        EXPECT_EQ(contents(windows / "system.ini"), "[boot]\nkept=1\n") << planted;
    }
}

TEST(DriveLinks, ADanglingLinkOrALoopIsNotFound) {
    LinkedDrive drive;
    const fs::path links = fs::path(drive.sim.driveFolder()) / "Links";
    fs::create_symlink("nowhere", links / "dangling");
    fs::create_symlink("loop", links / "loop");
    for (const char* path : {"C:\\Links\\dangling", "C:\\Links\\loop", "C:\\Links\\loop\\x"}) {
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES) << path;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << path;
        // Nothing is made through it either.
        EXPECT_EQ(crt::fopen(path, "wb"), nullptr) << path;
    }
    EXPECT_FALSE(fs::exists(links / "nowhere"));
}

}  // namespace

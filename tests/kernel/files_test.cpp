// Files and folders on a sim machine's drive C:.
#include <gtest/gtest.h>

#include <windows.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/file_names.h"
#include "sim/sim_machine.h"

namespace {

// Runs the Win32 file calls and runtime streams against a sim machine whose drive C: is a real
// folder on the host. A test lays out files through the host's own file system with put and
// folder, makes the Win32 call on a drive path, then checks the answer and often what is really on
// disk. The calls take no machine argument, so the sim member has to be alive while they run. The
// two FileNames tests at the end need no machine and call the alias and pattern functions
// directly.
class FilesTest : public ::testing::Test {
protected:
    platform::sim::SimMachine sim;

    std::string host(const std::string& relative) { return sim.driveFolder() + "/" + relative; }
    // Parent folders are made first because an ofstream does not create them. The stream is a
    // temporary, so the file is closed and its bytes written before the next statement runs. An
    // existing file is overwritten.
    void put(const std::string& relative, const std::string& bytes = "") {
        std::filesystem::create_directories(std::filesystem::path(host(relative)).parent_path());
        std::ofstream(host(relative), std::ios::binary) << bytes;
    }
    void folder(const std::string& relative) { std::filesystem::create_directories(host(relative)); }
    // Asks the host directly, so a mistake in the Win32 path lookup cannot hide a wrong result.
    bool hostExists(const std::string& relative) { return std::filesystem::exists(host(relative)); }
    std::string current() {
        char buffer[MAX_PATH];
        GetCurrentDirectoryA(sizeof buffer, buffer);
        return buffer;
    }
};

// --- Lookups -------------------------------------------------------------------

struct LookupCase {
    const char* path;
    DWORD attributes;  // INVALID_FILE_ATTRIBUTES: expect `error`
    DWORD error;
};

TEST_F(FilesTest, PathsResolveIgnoringCaseWithEitherSeparator) {
    put("Program Files/Lirapix/Screen1.DAT", "x");
    // A missing last part gives ERROR_FILE_NOT_FOUND, but a missing folder before it, a file used
    // as a folder or an unknown drive gives ERROR_PATH_NOT_FOUND. Dot parts drop out: \Program
    // Files\.\Lirapix\..\Lirapix\screen1.dat comes down to \Program Files\Lirapix\screen1.dat, and
    // .. at the root stays at the root.
    const LookupCase cases[] = {
        {"C:\\Program Files\\Lirapix\\Screen1.DAT", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"c:\\PROGRAM FILES\\lirapix\\screen1.dat", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"C:/program files/LIRAPIX/SCREEN1.dat", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"\\Program Files\\.\\Lirapix\\..\\Lirapix\\screen1.dat", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"C:\\..\\..\\Program Files\\Lirapix", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"C:\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"C:\\windows", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"C:\\Program Files\\Lirapix\\screen2.dat", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"C:\\Program Files\\Nobody\\screen1.dat", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"C:\\Program Files\\Lirapix\\Screen1.DAT\\x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"D:\\Program Files", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"\\\\server\\share\\x", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        // Clears what an earlier row left, so that a stale code cannot pass for this row's error.
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesA(c.path), c.attributes) << c.path;
        if (c.attributes == INVALID_FILE_ATTRIBUTES) {
            EXPECT_EQ(GetLastError(), c.error) << c.path;
        }
    }
}

TEST_F(FilesTest, RelativePathsFollowTheCurrentDirectory) {
    put("Program Files/Lirapix/a.dat");
    EXPECT_EQ(current(), "C:\\");
    ASSERT_TRUE(SetCurrentDirectoryA("c:\\program files\\LIRAPIX"));
    EXPECT_EQ(current(), "C:\\Program Files\\Lirapix") << "spelled as on disk";
    EXPECT_EQ(GetFileAttributesA("A.DAT"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesA("..\\Lirapix\\a.dat"), FILE_ATTRIBUTE_ARCHIVE);
    ASSERT_TRUE(SetCurrentDirectoryA(".."));
    EXPECT_EQ(current(), "C:\\Program Files");
    // A failed change leaves the current directory as it was, whether the target is missing or is
    // a file; the last check covers both failures.
    EXPECT_FALSE(SetCurrentDirectoryA("Missing"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(SetCurrentDirectoryA("Lirapix\\a.dat"));
    EXPECT_EQ(current(), "C:\\Program Files");
}

TEST_F(FilesTest, DirectoryTextsFollowTheBufferRule) {
    char buffer[MAX_PATH];
    EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS");
    // Ten bytes hold the text C:\WINDOWS but not its null, so the call asks for 10 + 1 = 11.
    EXPECT_EQ(GetWindowsDirectoryA(buffer, 10), 11u) << "too small: the size needed";
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), 4u);
}

// --- Moving, copying, deleting ---------------------------------------------

TEST_F(FilesTest, MoveFileRefusesAnExistingTarget) {
    put("media/screen0.dat", "video");
    put("media/screen0.avi", "left over");
    // The target differs from the file on disk only in case and still counts as existing.
    EXPECT_FALSE(MoveFileA("C:\\media\\screen0.dat", "C:\\MEDIA\\SCREEN0.AVI"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(hostExists("media/screen0.dat"));
    EXPECT_TRUE(hostExists("media/screen0.avi"));
}

TEST_F(FilesTest, MoveFileRenamesAndReportsMissingSources) {
    put("media/screen0.dat", "video");
    EXPECT_TRUE(MoveFileA("C:\\Media\\Screen0.dat", "C:\\media\\screen0.avi"));
    EXPECT_FALSE(hostExists("media/screen0.dat"));
    EXPECT_TRUE(hostExists("media/screen0.avi"));
    EXPECT_FALSE(MoveFileA("C:\\media\\screen0.dat", "C:\\media\\x.avi"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(MoveFileA("", "C:\\media\\x.avi"));
    // The source exists here; the error comes from the target's folder, which does not.
    EXPECT_FALSE(MoveFileA("C:\\media\\screen0.avi", "C:\\nowhere\\x.avi"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// A file open through a runtime stream cannot be moved, under any spelling
// of its name, until the last stream on it is closed.
struct OpenStreamCase {
    const char* name;
    const char* mode;
    int streams;
};

class MoveOpenFile : public FilesTest, public ::testing::WithParamInterface<OpenStreamCase> {};

TEST_P(MoveOpenFile, IsRefusedUntilTheLastStreamCloses) {
    const OpenStreamCase& c = GetParam();
    put("media/screen0.avi", "video");
    std::vector<crt::FILE*> streams;
    for (int i = 0; i < c.streams; ++i) {
        // The second stream opens the same file under another spelling, so the refusal has to go
        // by file and not by the text of the path.
        streams.push_back(crt::fopen(i == 0 ? "C:\\media\\screen0.avi" : "c:/MEDIA/SCREEN0.AVI", c.mode));
        ASSERT_NE(streams.back(), nullptr);
    }
    // Each pass tests the refusal before it closes its stream. With two streams the first pass
    // sees both open and the second sees one; only after the loop are none left and the move can
    // succeed.
    for (crt::FILE* stream : streams) {
        SetLastError(0);
        EXPECT_FALSE(MoveFileA("C:\\Media\\Screen0.avi", "C:\\media\\screen0.dat"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(MoveFileA("C:\\media\\screen0.avi", "C:\\media\\SCREEN0.AVI")) << "nor its case changed";
        EXPECT_TRUE(hostExists("media/screen0.avi"));
        EXPECT_FALSE(hostExists("media/screen0.dat"));
        crt::fclose(stream);
    }
    EXPECT_TRUE(MoveFileA("C:\\media\\screen0.avi", "C:\\media\\screen0.dat"));
    EXPECT_TRUE(hostExists("media/screen0.dat"));
}

INSTANTIATE_TEST_SUITE_P(Files, MoveOpenFile,
                         ::testing::Values(OpenStreamCase{"Read", "rb", 1}, OpenStreamCase{"Append", "a", 1},
                                           OpenStreamCase{"ReadWrite", "r+b", 1},
                                           OpenStreamCase{"TwoReaders", "r", 2}),
                         [](const ::testing::TestParamInfo<OpenStreamCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FilesTest, MoveFileLeavesOtherFilesOfAnOpenOneAlone) {
    put("media/screen0.avi", "video");
    put("media/screen1.wav", "sound");
    crt::FILE* video = crt::fopen("C:\\media\\screen0.avi", "rb");
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(MoveFileA("C:\\media\\screen1.wav", "C:\\media\\screen1.dat"));
    // A stream that failed to open holds nothing.
    EXPECT_EQ(crt::fopen("C:\\media\\missing.avi", "rb"), nullptr);
    // Uses the name of the failed open as target: the move would be refused if that open had made
    // the file or still counted as a stream.
    EXPECT_TRUE(MoveFileA("C:\\media\\screen1.dat", "C:\\media\\missing.avi"));
    crt::fclose(video);
}

TEST_F(FilesTest, DeleteFileRefusesFoldersAndReadOnlyFiles) {
    put("a.txt");
    put("locked.txt");
    ::chmod(host("locked.txt").c_str(), 0444);
    folder("sub");
    EXPECT_TRUE(DeleteFileA("C:\\A.TXT"));
    EXPECT_FALSE(hostExists("a.txt"));
    EXPECT_FALSE(DeleteFileA("C:\\a.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesA("C:\\locked.txt"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    // A POSIX host lets a read-only file be unlinked if its folder is writable, so the refusal has
    // to come from the Win32 layer.
    EXPECT_FALSE(DeleteFileA("C:\\locked.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(hostExists("locked.txt"));
    EXPECT_FALSE(DeleteFileA("C:\\sub"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FilesTest, CopyFileHonoursFailIfExists) {
    put("a.txt", "new");
    put("b.txt", "old");
    EXPECT_FALSE(CopyFileA("C:\\a.txt", "C:\\B.txt", TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_TRUE(CopyFileA("C:\\a.txt", "C:\\B.txt", FALSE));
    // Read under the lower-case name: the copy must have replaced b.txt and not made a second file
    // B.txt beside it.
    std::ifstream in(host("b.txt"));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "new");
}

// --- Folders -------------------------------------------------------------------

TEST_F(FilesTest, CreateAndRemoveDirectoryFollowWindowsRules) {
    EXPECT_TRUE(CreateDirectoryA("C:\\Program Files", nullptr));
    EXPECT_FALSE(CreateDirectoryA("c:\\PROGRAM FILES", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Only the last part of a path is created, and the parent C:\a does not exist.
    EXPECT_FALSE(CreateDirectoryA("C:\\a\\b", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    put("Program Files/Lirapix/keep.txt");
    EXPECT_FALSE(RemoveDirectoryA("C:\\Program Files\\Lirapix"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(RemoveDirectoryA("C:\\Program Files"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_TRUE(hostExists("Program Files/Lirapix/keep.txt"));

    // Empties the folder first, so that being the current directory is the only reason left to
    // refuse its removal.
    ASSERT_TRUE(DeleteFileA("C:\\Program Files\\Lirapix\\keep.txt"));
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\Program Files\\Lirapix"));
    EXPECT_FALSE(RemoveDirectoryA("C:\\Program Files\\Lirapix")) << "the current directory";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    ASSERT_TRUE(SetCurrentDirectoryA(".."));
    EXPECT_TRUE(RemoveDirectoryA("C:\\program files\\lirapix"));
    EXPECT_FALSE(hostExists("Program Files/Lirapix"));
    // The parent is still there and only the last part is missing, hence file not found rather
    // than path not found.
    EXPECT_FALSE(RemoveDirectoryA("C:\\program files\\lirapix"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// --- Find ----------------------------------------------------------------------

std::vector<std::string> findAll(const char* pattern, DWORD* error = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern, &data);
    if (search == INVALID_HANDLE_VALUE) {
        // Written only when the search fails to start, and read before another call can replace
        // the last error.
        if (error) *error = GetLastError();
        return names;
    }
    // FindFirstFileA has already filled data with the first match, so its name is taken before
    // asking for the next.
    do names.push_back(data.cFileName);
    while (FindNextFileA(search, &data));
    // Tells the normal end of a search from a failure in the middle, and is read before FindClose
    // can change it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    return names;
}

using Names = std::vector<std::string>;

TEST_F(FilesTest, FindMatchesWildcardsInNameOrder) {
    // Made out of order and in mixed case, so the expected lists show sorting that ignores case:
    // l_0000.dat, NoExt, readme.txt, Screen0.dat.
    for (const char* name : {"screen1.dat", "Screen0.dat", "l_0000.dat", "readme.txt", "NoExt"}) put(std::string("m/") + name);
    folder("m/sub");
    // The pattern *.* also matches names without a dot, and noext.* finds NoExt. In *e*.t?t the ?
    // stands for the x of readme.txt.
    struct Case {
        const char* pattern;
        Names names;
    } cases[] = {
        {"C:\\m\\*.*", {".", "..", "l_0000.dat", "NoExt", "readme.txt", "Screen0.dat", "screen1.dat", "sub"}},
        {"C:\\m\\*", {".", "..", "l_0000.dat", "NoExt", "readme.txt", "Screen0.dat", "screen1.dat", "sub"}},
        {"C:\\M\\*.DAT", {"l_0000.dat", "Screen0.dat", "screen1.dat"}},
        {"c:/m/screen?.dat", {"Screen0.dat", "screen1.dat"}},
        {"C:\\m\\noext.*", {"NoExt"}},
        {"C:\\m\\*e*.t?t", {"readme.txt"}},
        {"C:\\m\\SCREEN0.DAT", {"Screen0.dat"}},
    };
    for (const auto& c : cases) EXPECT_EQ(findAll(c.pattern), c.names) << c.pattern;
}

TEST_F(FilesTest, FindReportsWhatIsNotThere) {
    folder("m");
    DWORD error = 0;
    EXPECT_TRUE(findAll("C:\\m\\*.dat", &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(findAll("C:\\missing\\*.*", &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // WINDOWS is there without being made by the test. Byte order would put its capital W before
    // m; order without case puts m first.
    EXPECT_EQ(findAll("C:\\*.*"), (Names{"m", "WINDOWS"})) << "the root lists no dot entries";
}

TEST_F(FilesTest, FindDescribesEachEntry) {
    put("m/Mireval 2.scr", "12345");
    folder("m/sub");
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA("C:\\m\\mireval*", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "Mireval 2.scr");
    // The alias drops the space, keeps the first six letters MIREVA, adds ~1 and upper-cases the
    // extension.
    EXPECT_STREQ(data.cAlternateFileName, "MIREVA~1.SCR");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    FindClose(search);
    search = FindFirstFileA("C:\\m\\sub", &data);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    // The name sub already fits the 8.3 form, so it has no second name.
    EXPECT_STREQ(data.cAlternateFileName, "");
    EXPECT_EQ(WaitForSingleObject(search, 0), WAIT_FAILED) << "a search is not waitable";
    FindClose(search);
    EXPECT_FALSE(FindClose(search));
}

// --- Short names ---------------------------------------------------------------

TEST_F(FilesTest, ShortPathsAreEightDotThreeAndResolveBack) {
    put("Program Files/Lirapix/Screen Savers/Mireval 2/screen0.dat", "video");
    put("WINDOWS/Mireval 2.scr");
    char shortPath[MAX_PATH + 1];
    ASSERT_GT(GetShortPathNameA("C:\\Program Files\\Lirapix\\Screen Savers\\Mireval 2", shortPath, sizeof shortPath), 0u);
    // Each part is shortened by itself: Program Files becomes PROGRA~1 and Screen Savers SCREEN~1,
    // while the seven letters of Lirapix fit and are only upper-cased.
    EXPECT_STREQ(shortPath, "C:\\PROGRA~1\\LIRAPIX\\SCREEN~1\\MIREVA~1");
    ASSERT_GT(GetShortPathNameA("c:\\windows\\mireval 2.scr", shortPath, sizeof shortPath), 0u);
    EXPECT_STREQ(shortPath, "C:\\WINDOWS\\MIREVA~1.SCR");

    EXPECT_EQ(GetFileAttributesA("C:\\PROGRA~1\\LIRAPIX\\SCREEN~1\\MIREVA~1"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("c:\\progra~1\\lirapix\\screen~1\\mireva~1\\SCREEN0.DAT"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(DeleteFileA("C:\\WINDOWS\\MIREVA~1.SCR"));
    EXPECT_FALSE(hostExists("WINDOWS/Mireval 2.scr"));
}

TEST_F(FilesTest, ShortPathOfAMissingFileFails) {
    // A marker text, to show that a failed call leaves the buffer alone.
    char shortPath[MAX_PATH + 1] = "unchanged";
    EXPECT_EQ(GetShortPathNameA("C:\\WINDOWS\\Mireval 2.scr", shortPath, sizeof shortPath), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_STREQ(shortPath, "unchanged");
    put("WINDOWS/Mireval 2.scr");
    // C:\WINDOWS\MIREVA~1.SCR is 23 characters, plus 1 for the null.
    EXPECT_EQ(GetShortPathNameA("C:\\WINDOWS\\Mireval 2.scr", shortPath, 5), 24u) << "size needed";
}

TEST(FileNames, AliasesAreNumberedWithoutCollisions) {
    // Mireval 3 is listed before Mireval 2 but gets the higher number, so numbers follow the names
    // and not the order of the input.
    const auto aliases = platform::shortAliases(
        {"Mireval 3", "Mireval 2", "MIREVA~1", "Program Files", "Lirapix", "a+b;c.longext", ".hidden", "x.y.z"});
    EXPECT_EQ(aliases.at("Mireval 2"), "MIREVA~2") << "MIREVA~1 is taken by a real name";
    EXPECT_EQ(aliases.at("Mireval 3"), "MIREVA~3");
    EXPECT_EQ(aliases.at("Program Files"), "PROGRA~1");
    // The + and ; turn into underscores, which makes the base A_B_C, and the extension is cut to
    // three letters.
    EXPECT_EQ(aliases.at("a+b;c.longext"), "A_B_C~1.LON");
    EXPECT_EQ(aliases.at(".hidden"), "HIDDEN~1");
    // Only the last dot starts the extension; the earlier one is dropped, so x.y becomes XY.
    EXPECT_EQ(aliases.at("x.y.z"), "XY~1.Z");
    EXPECT_EQ(aliases.count("Lirapix"), 0u);
    EXPECT_EQ(aliases.count("MIREVA~1"), 0u);
}

TEST(FileNames, PatternsMatchLikeWindows) {
    // A pattern must cover the whole name: *.dat does not match x.dat.bak, ? takes exactly one
    // character, and * may take none. In a*b*c against aXbYc the stars take X and Y; aXbY fails
    // for want of a c.
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "NoExt", true},   {"*.*", "a.b", true},       {"*", "", true},
        {"*.dat", "X.DAT", true}, {"*.dat", "x.dat.bak", false}, {"?.dat", "ab.dat", false},
        {"a*b*c", "aXbYc", true}, {"a*b*c", "aXbY", false},    {"l_????.dat", "l_0000.dat", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

}  // namespace

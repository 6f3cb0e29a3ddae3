// crt streams and calendar time on a sim machine's drive.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "sim/sim_machine.h"

namespace {

// Checks the crt stream and time calls on a sim machine whose drive C: is a host folder. Most
// stream cases use crt on one side only: they put bytes with a binary host stream and read them
// through crt, or write through crt and compare the raw host bytes. Any line-end translation seen
// is therefore crt's own, and a matching mistake in reading and writing cannot hide itself.
class CrtTest : public ::testing::Test {
protected:
    platform::sim::SimMachine sim;

    std::string hostFile(const std::string& relative) { return sim.driveFolder() + "/" + relative; }
    void put(const std::string& relative, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before crt opens it.
        std::ofstream(hostFile(relative), std::ios::binary) << bytes;
    }
    std::string bytesOf(const std::string& relative) {
        std::ifstream in(hostFile(relative), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::string readAll(const char* path, const char* mode) {
        crt::FILE* f = crt::fopen(path, mode);
        // An ASSERT needs a function that returns void, so a failed open is noted here and the
        // next line leaves by hand.
        EXPECT_NE(f, nullptr) << path;
        if (!f) return "";
        std::string text;
        // The int keeps a 0xFF byte, returned as 255, apart from EOF.
        for (int c; (c = crt::fgetc(f)) != EOF;) text += static_cast<char>(c);
        crt::fclose(f);
        return text;
    }
};

TEST_F(CrtTest, TextModeWritesLineEndsAsCrLf) {
    crt::FILE* f = crt::fopen("C:\\WINDOWS\\log.txt", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(crt::fputs("one\ntwo", f), 0);
    // The count is taken before translation: " 50%\n" is 5 characters, though 6 bytes reach the
    // file.
    EXPECT_EQ(crt::fprintf(f, " %d%%\n", 50), 5);
    EXPECT_EQ(crt::fputc('\n', f), '\n');
    EXPECT_EQ(crt::fwrite("x\n", 1, 2, f), 2u);
    EXPECT_EQ(crt::fclose(f), 0);
    EXPECT_EQ(bytesOf("WINDOWS/log.txt"), "one\r\ntwo 50%\r\n\r\nx\r\n");
}

TEST_F(CrtTest, BinaryModeWritesBytesAsGiven) {
    crt::FILE* f = crt::fopen("C:\\data.bin", "wb");
    ASSERT_NE(f, nullptr);
    crt::fputs("a\nb\r\n", f);
    crt::fclose(f);
    EXPECT_EQ(bytesOf("data.bin"), "a\nb\r\n");
}

TEST_F(CrtTest, FlushMakesTheTextVisibleBeforeClose) {
    crt::FILE* f = crt::fopen("C:\\log.txt", "w");
    crt::fputs("line\n", f);
    EXPECT_EQ(bytesOf("log.txt"), "") << "buffered";
    EXPECT_EQ(crt::fflush(f), 0);
    EXPECT_EQ(bytesOf("log.txt"), "line\r\n");
    crt::fclose(f);
}

TEST_F(CrtTest, WriteModeEmptiesAnExistingFile) {
    put("old.txt", "old content");
    // The upper-case name must find old.txt; a second file made beside it would leave the old
    // content in place.
    crt::fclose(crt::fopen("C:\\OLD.TXT", "w"));
    EXPECT_EQ(bytesOf("old.txt"), "");
}

TEST_F(CrtTest, BinaryReadGivesEveryByteExactly) {
    // Holds what text mode would change or stop at, and 0xFF, which a char could confuse with EOF.
    // The zero byte is added by itself because a C string literal would end there.
    std::string bytes = "A\r\nB\rC\n";
    bytes += '\x1a';
    bytes += '\0';
    bytes += "\xff";
    put("bytes.dat", bytes);
    EXPECT_EQ(readAll("C:\\bytes.dat", "rb"), bytes);

    crt::FILE* f = crt::fopen("C:\\bytes.dat", "rb");
    char buffer[64];
    EXPECT_EQ(crt::fread(buffer, 1, sizeof buffer, f), bytes.size()) << "a short read past the end";
    EXPECT_EQ(std::string(buffer, bytes.size()), bytes);
    // The read asked for 64 bytes and got 10, which sets the end flag; later reads then give
    // nothing.
    EXPECT_TRUE(crt::feof(f));
    EXPECT_EQ(crt::fgetc(f), EOF);
    EXPECT_EQ(crt::fread(buffer, 1, 1, f), 0u);
    crt::fclose(f);
}

TEST_F(CrtTest, FreadCountsWholeItemsOnly) {
    put("seven.dat", "1234567");
    crt::FILE* f = crt::fopen("C:\\seven.dat", "rb");
    char buffer[8];
    // Seven bytes hold one whole item of 4; the 3 left over are not counted.
    EXPECT_EQ(crt::fread(buffer, 4, 2, f), 1u);
    crt::fclose(f);
}

TEST_F(CrtTest, TextReadTurnsCrLfIntoLfAndStopsAtCtrlZ) {
    // The literal is split because the hex escape would otherwise take in the "af" of "after" as
    // more digits.
    put("text.txt", std::string("a\r\nb\rc\n\x1a" "after"));
    EXPECT_EQ(readAll("C:\\text.txt", "r"), "a\nb\rc\n");
    crt::FILE* f = crt::fopen("C:\\text.txt", "rt");
    char line[16];
    ASSERT_NE(crt::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "a\n");
    crt::fclose(f);
}

TEST_F(CrtTest, ByteWiseReadAcrossBufferBoundariesMatchesTheFile) {
    std::string bytes;
    // Neighbouring bytes always differ, so one lost or doubled at a buffer boundary shows. The
    // largest product, 199999 * 7919, still fits an int; a count much above 271,000 would
    // overflow.
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>((i * 7919) >> 3);
    put("big.dat", bytes);
    EXPECT_EQ(readAll("C:\\big.dat", "rb"), bytes);
}

TEST_F(CrtTest, SeekAndTellWorkInBytes) {
    put("seek.dat", "0123456789");
    crt::FILE* f = crt::fopen("C:\\seek.dat", "rb");
    EXPECT_EQ(crt::fgetc(f), '0');
    EXPECT_EQ(crt::ftell(f), 1);
    EXPECT_EQ(crt::fseek(f, -3, SEEK_END), 0);
    EXPECT_EQ(crt::ftell(f), 7);
    EXPECT_EQ(crt::fgetc(f), '7');
    // Reading '7' left the position at 8, so this seek lands on 10, the file's end. It succeeds,
    // and only the read after it meets the end.
    EXPECT_EQ(crt::fseek(f, 2, SEEK_CUR), 0);
    EXPECT_EQ(crt::fgetc(f), EOF);
    EXPECT_TRUE(crt::feof(f));
    EXPECT_EQ(crt::fseek(f, 0, SEEK_SET), 0);
    EXPECT_FALSE(crt::feof(f)) << "a seek clears the end";
    EXPECT_EQ(crt::fgetc(f), '0');
    EXPECT_EQ(crt::fseek(f, 0, 99), -1);
    crt::fclose(f);
}

TEST_F(CrtTest, PathsAreWindowsPathsMatchedIgnoringCase) {
    put("WINDOWS/Screen0.DAT", "x");
    EXPECT_EQ(readAll("c:/windows/screen0.dat", "rb"), "x");
    // With no drive letter, the path starts at the root of the current drive.
    EXPECT_EQ(readAll("\\WINDOWS\\SCREEN0.dat", "rb"), "x");
}

TEST_F(CrtTest, OpenFailuresAreNullStreams) {
    EXPECT_EQ(crt::fopen("C:\\missing.dat", "rb"), nullptr);
    EXPECT_EQ(crt::fopen("C:\\no\\folder.txt", "w"), nullptr);
    EXPECT_EQ(crt::fopen("C:\\WINDOWS", "rb"), nullptr);
    EXPECT_EQ(crt::fopen("D:\\x.txt", "w"), nullptr);
    put("a.txt", "");
    // The file exists, so only the unknown mode can make this open fail.
    EXPECT_EQ(crt::fopen("C:\\a.txt", "q"), nullptr);
    EXPECT_EQ(crt::fclose(nullptr), EOF);
}

TEST_F(CrtTest, ReadOnlyStreamRefusesWrites) {
    put("r.txt", "abc");
    crt::FILE* f = crt::fopen("C:\\r.txt", "r");
    EXPECT_EQ(crt::fputs("x", f), EOF);
    EXPECT_TRUE(crt::ferror(f));
    crt::fclose(f);
    // Checked after the close, when any text held in a buffer would have been written.
    EXPECT_EQ(bytesOf("r.txt"), "abc");
}

TEST_F(CrtTest, AppendWritesAtTheEnd) {
    put("a.txt", "start\r\n");
    crt::FILE* f = crt::fopen("C:\\a.txt", "a");
    crt::fputs("more\n", f);
    crt::fclose(f);
    EXPECT_EQ(bytesOf("a.txt"), "start\r\nmore\r\n");
}

TEST_F(CrtTest, CalendarTimeComesFromTheHostClockAsUtc) {
    sim.clock.setCalendarEpoch(1015164309);  // 03.03.2002 14:05:09 UTC
    crt::time_t now = 0;
    EXPECT_EQ(crt::time(&now), 1015164309);
    EXPECT_EQ(now, 1015164309);
    char stamp[32];
    // The stamp is 19 characters and needs a twentieth place for the terminator, which the
    // returned count leaves out.
    ASSERT_EQ(crt::strftime(stamp, 20, "%d.%m.%Y %H:%M:%S", crt::gmtime(&now)), 19u);
    EXPECT_STREQ(stamp, "03.03.2002 14:05:09");
    EXPECT_EQ(crt::strftime(stamp, 19, "%d.%m.%Y %H:%M:%S", crt::gmtime(&now)), 0u) << "no room for the terminator";
}

}  // namespace

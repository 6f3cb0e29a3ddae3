// Ctrl+C (SIGINT) or SIGTERM during a conversion, at several points of it:
// the setup ends with the signal's status, an earlier install stays as it
// was, byte for byte, and no staging files are left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "convert/conversion_fixture.h"
#include "convert/source_files.h"
#include "support/media_fixtures.h"

namespace {

struct StopPoint {
    const char* name;
    const char* progress;  // the progress line after which the signal comes; "" at the start
    int signal;
};

const StopPoint stopPoints[] = {
    {"AtTheStart", "", SIGINT},
    {"AtTenPercent", ": 10 %", SIGINT},
    {"HalfWay", ": 50 %", SIGINT},
    {"AtNinetyPercent", ": 90 %", SIGINT},
    {"TerminatedHalfWay", ": 50 %", SIGTERM},
};

// Runs the setup with its output in a pipe and sends the signal once the
// progress line has shown; the exit status (128 + n for signal n).
int runAndStop(ConversionFixture& setup, const std::string& video, const StopPoint& point) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::setenv("MIREVAL_MACHINE", setup.machine.c_str(), 1);
        ::execl(MIREVAL_SETUP, MIREVAL_SETUP, "--program", setup.program.c_str(), "--video", video.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    FILE* out = ::fdopen(pipeEnds[0], "r");
    std::string seen;
    if (*point.progress == 0) std::this_thread::sleep_for(std::chrono::milliseconds(150));
    else
        for (int c; seen.find(point.progress) == std::string::npos && (c = std::fgetc(out)) != EOF;) seen += char(c);
    ::kill(child, point.signal);
    while (std::fgetc(out) != EOF) {
    }
    std::fclose(out);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(InterruptedConversion, LeavesAnEarlierInstallAsItWas) {
    ConversionFixture setup;
    const std::string kit = mediaFixture("kit --frames 2 --seconds 1");
    ASSERT_FALSE(kit.empty());
    ASSERT_EQ(setup.run("--media '" + kit + "'").code, 0) << "the earlier install";
    SourceVideo longer;
    longer.seconds = 30;
    longer.audioEncoder = "aac";
    const std::string video = setup.root + "/long.mp4";
    ASSERT_TRUE(writeSourceVideo(video, longer));
    const auto before = setup.machineFiles();
    for (const StopPoint& point : stopPoints) {
        EXPECT_EQ(runAndStop(setup, video, point), 128 + point.signal) << point.name;
        EXPECT_TRUE(setup.machineFiles() == before) << point.name << ": the machine changed";
    }
}

}  // namespace

// The program's end with its own threads: one still running as the entry
// point returns is noted, the files the program moved go back, and the
// machine stays for the thread to finish; threads that ended or never
// started change nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "kernel/process.h"
#include "sim/sim_machine.h"

namespace {

enum class LeftThread { none, ended, suspended, running };

// What the entry point below does; one case per test process.
struct ProgramScript {
    LeftThread thread = LeftThread::none;
    HANDLE go = nullptr;  // the running thread waits for it
};
ProgramScript script;

DWORD WINAPI waitForGo(LPVOID) { return WaitForSingleObject(script.go, INFINITE) == WAIT_OBJECT_0 ? 0 : 1; }
DWORD WINAPI endAtOnce(LPVOID) { return 0; }

// Moves its file to another name, leaves the thread the script asks for and
// returns 3 without moving the file back.
int WINAPI program(HINSTANCE, HINSTANCE, LPSTR, int) {
    MoveFileA("C:\\screen0.dat", "C:\\screen0.avi");
    HANDLE thread = nullptr;
    switch (script.thread) {
        case LeftThread::none: break;
        case LeftThread::ended:
            thread = CreateThread(nullptr, 0, endAtOnce, nullptr, 0, nullptr);
            WaitForSingleObject(thread, INFINITE);
            break;
        case LeftThread::suspended:
            thread = CreateThread(nullptr, 0, waitForGo, nullptr, CREATE_SUSPENDED, nullptr);
            break;
        case LeftThread::running: thread = CreateThread(nullptr, 0, waitForGo, nullptr, 0, nullptr); break;
    }
    if (thread) CloseHandle(thread);
    return 3;
}

struct EndCase {
    const char* name;
    LeftThread thread;
    bool outlived;
};

class ProgramEnd : public ::testing::TestWithParam<EndCase> {
protected:
    ProgramEnd() : sim(platform::Program{&program, nullptr}) {
        script = {};
        script.thread = GetParam().thread;
        script.go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::ofstream(sim.driveFolder() + "/screen0.dat") << "media";
    }
    ~ProgramEnd() override {
        SetEvent(script.go);
        platform::waitForProgramThreads(std::chrono::seconds(5));
        CloseHandle(script.go);
    }
    bool exists(const char* name) const { return std::filesystem::exists(sim.driveFolder() + "/" + name); }

    platform::sim::SimMachine sim;
};

TEST_P(ProgramEnd, ARunningThreadIsNotedAndTheMovedFilesGoBack) {
    const EndCase& c = GetParam();
    EXPECT_EQ(sim.run("C:\\program.exe"), 3);
    EXPECT_EQ(sim.machine().service<platform::Process>().threadsOutlivedEntry, c.outlived);
    EXPECT_EQ(platform::programThreadsRunning(), c.outlived);
    // A normal end leaves the program's moves as it made them; an end under
    // a running thread puts them back, as a forced end does.
    EXPECT_EQ(exists("screen0.dat"), c.outlived);
    EXPECT_EQ(exists("screen0.avi"), !c.outlived);

    // The machine is still whole for the thread, which finishes when let go.
    SetEvent(script.go);
    EXPECT_TRUE(platform::waitForProgramThreads(std::chrono::seconds(5)));
    EXPECT_FALSE(platform::programThreadsRunning());
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramEnd,
                         ::testing::Values(EndCase{"NoThread", LeftThread::none, false},
                                           EndCase{"ThreadEnded", LeftThread::ended, false},
                                           EndCase{"ThreadNeverResumed", LeftThread::suspended, false},
                                           EndCase{"ThreadStillRunning", LeftThread::running, true}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST(ProgramThreads, AWaitForThemEndsWhenTheTimeIsUp) {
    platform::sim::SimMachine sim;
    script = {};
    script.go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, waitForGo, nullptr, 0, nullptr);
    EXPECT_TRUE(platform::programThreadsRunning());
    EXPECT_FALSE(platform::waitForProgramThreads(std::chrono::milliseconds(30)));
    SetEvent(script.go);
    EXPECT_TRUE(platform::waitForProgramThreads(std::chrono::seconds(5)));
    CloseHandle(thread);
    CloseHandle(script.go);
}

}  // namespace

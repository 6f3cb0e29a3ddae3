// Kernel objects on a sim machine: events, waits, threads, critical
// sections, time and the process's identity.
#include <gtest/gtest.h>

#include <windows.h>

#include <unistd.h>

#include <atomic>
#include <string>

#include "kernel/debug_output.h"
#include "kernel/process.h"
#include "sim/sim_machine.h"

namespace {

// Checks events, waits, threads, critical sections, the clock and the process's identity through
// plain Win32 calls. The calls take no machine argument, so a sim machine must be alive while they
// run; the KernelMachineEnd tests build theirs in a block to see what its end does. Threads report
// through the atomics of a Shared or SectionProbe on the test's stack, so a running thread must be
// done with it before the test returns. Time is virtual: a Sleep or a wait that times out moves
// the sim clock.
class KernelTest : public ::testing::Test {
protected:
    platform::sim::SimMachine sim;
};

// --- Events --------------------------------------------------------------------

struct EventCase {
    const char* name;
    BOOL manualReset;
    BOOL initialState;
    // Results of two polls in a row: the first shows the initial state, the second whether the
    // first wait reset the event. A set auto-reset event gives WAIT_OBJECT_0 and then
    // WAIT_TIMEOUT.
    DWORD firstWait;
    DWORD secondWait;
};

// GoogleTest picks this up by its name and prints the case's name instead of its raw bytes.
void PrintTo(const EventCase& c, std::ostream* out) { *out << c.name; }

class EventResetTest : public KernelTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventResetTest, SatisfiedWaitResetsOnlyAutoResetEvents) {
    const EventCase& c = GetParam();
    HANDLE event = CreateEventA(nullptr, c.manualReset, c.initialState, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.firstWait);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.secondWait);
    EXPECT_TRUE(CloseHandle(event));
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventResetTest,
                         ::testing::Values(EventCase{"AutoSet", FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
                                           EventCase{"ManualSet", TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
                                           EventCase{"AutoClear", FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
                                           EventCase{"ManualClear", TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KernelTest, SetAndResetChangeTheState) {
    // Manual reset, so the satisfied wait leaves the event set and the later timeout can only come
    // from ResetEvent.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST_F(KernelTest, WaitForMultipleReturnsTheLowestSignalledIndex) {
    HANDLE events[3];
    for (HANDLE& event : events) event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // Set in reverse, so that an answer of index 1 first shows that the array's order counts and
    // not the order of setting.
    SetEvent(events[2]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    // Only the event that satisfied the wait was reset.
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
    for (HANDLE event : events) CloseHandle(event);
}

TEST_F(KernelTest, WaitForAllNeedsEveryObjectAndConsumesThemAll) {
    HANDLE events[2] = {CreateEventA(nullptr, FALSE, TRUE, nullptr), CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_TIMEOUT);
    // This wait resets the event itself, which is why it has to be set again before the next
    // wait-all.
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0) << "a failed wait-all consumed nothing";
    SetEvent(events[0]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_OBJECT_0);
    // A wait for either one times out, so both events were reset.
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_TIMEOUT);
    for (HANDLE event : events) CloseHandle(event);
}

TEST_F(KernelTest, TimedOutWaitMovesVirtualTimeByItsTimeout) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    const DWORD before = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(event, 30), WAIT_TIMEOUT);
    EXPECT_EQ(GetTickCount() - before, 30u);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_EQ(GetTickCount() - before, 30u) << "a zero timeout takes no time";
    CloseHandle(event);
}

TEST_F(KernelTest, BadHandlesFailTheWait) {
    HANDLE event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_FALSE(SetEvent(event));
    HANDLE none[1] = {nullptr};
    EXPECT_EQ(WaitForMultipleObjects(0, none, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// --- Threads -------------------------------------------------------------------

struct Shared {
    // Atomic because the thread writes it while the test may be polling it.
    std::atomic<int> runs{0};
    std::atomic<DWORD> id{0};
    HANDLE go = nullptr;
};

DWORD WINAPI countRun(LPVOID parameter) {
    auto* shared = static_cast<Shared*>(parameter);
    shared->id = GetCurrentThreadId();
    ++shared->runs;
    return 42;
}

DWORD WINAPI waitThenCount(LPVOID parameter) {
    auto* shared = static_cast<Shared*>(parameter);
    // If the wait fails the run is not counted, so the test sees runs stay at 0.
    if (WaitForSingleObject(shared->go, INFINITE) != WAIT_OBJECT_0) return 1;
    ++shared->runs;
    return 7;
}

TEST_F(KernelTest, ThreadHandleIsSignalledWhenTheThreadEnds) {
    Shared shared;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, countRun, &shared, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(shared.runs, 1);
    EXPECT_EQ(shared.id, id);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    // A thread's end stays signalled for every later wait.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST_F(KernelTest, SuspendedThreadRunsOnlyAfterResume) {
    Shared shared;
    HANDLE thread = CreateThread(nullptr, 0, countRun, &shared, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
    EXPECT_EQ(shared.runs, 0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, STILL_ACTIVE);
    // ResumeThread returns the suspend count from before the call: 1 for a thread created
    // suspended, and 0 below once it has run.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(shared.runs, 1);
    EXPECT_EQ(ResumeThread(thread), 0u);
    CloseHandle(thread);
}

TEST_F(KernelTest, ThreadWaitingOnAnEventWakesWhenItIsSet) {
    Shared shared;
    shared.go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, waitThenCount, &shared, 0, nullptr);
    // The event stands first, so if it were still set the wait would answer with index 0.
    HANDLE both[2] = {shared.go, thread};
    EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
    SetEvent(shared.go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(shared.runs, 1);
    // The thread consumed the auto-reset event; only the ended thread is signalled.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    CloseHandle(thread);
    CloseHandle(shared.go);
}

TEST_F(KernelTest, ClosingAThreadHandleLeavesTheThreadRunning) {
    Shared shared;
    shared.go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, waitThenCount, &shared, 0, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    SetEvent(shared.go);
    // With the handle closed there is nothing to wait on, so the test polls, for 2000 steps of 1
    // ms or about two seconds. It uses usleep because Sleep would move only the virtual clock and
    // give the thread no real time.
    for (int i = 0; i < 2000 && shared.runs == 0; ++i) ::usleep(1000);
    EXPECT_EQ(shared.runs, 1);
    CloseHandle(shared.go);
}

TEST_F(KernelTest, PriorityIsKeptAndCheckedForRange) {
    Shared shared;
    // Kept suspended so that it cannot end before its priority has been set and read.
    HANDLE thread = CreateThread(nullptr, 0, countRun, &shared, CREATE_SUSPENDED, nullptr);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_TIME_CRITICAL);
    EXPECT_FALSE(SetThreadPriority(thread, 7));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_TIME_CRITICAL);
    // The thread uses shared, so it has to finish before the test returns.
    ResumeThread(thread);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

TEST(KernelMachineEnd, ThreadNeverResumedDoesNotRunAndDoesNotHoldTheMachine) {
    Shared shared;
    {
        platform::sim::SimMachine sim;
        // The machine goes at the end of this block with the thread still suspended; a machine
        // that waited for it would hang there.
        CreateThread(nullptr, 0, countRun, &shared, CREATE_SUSPENDED, nullptr);
    }
    EXPECT_EQ(shared.runs, 0);
}

TEST(KernelMachineEnd, ThreadIdsAreNumberedPerMachine) {
    DWORD first;
    {
        platform::sim::SimMachine sim;
        first = GetCurrentThreadId();
        EXPECT_EQ(GetCurrentThreadId(), first);
    }
    // A second machine starts its numbering over, so the same thread gets the same id again.
    platform::sim::SimMachine again;
    EXPECT_EQ(GetCurrentThreadId(), first);
}

// --- Critical sections ---------------------------------------------------------

struct SectionProbe {
    CRITICAL_SECTION* section;
    // Stays -1 until the thread has tried, then holds 1 if it got in and 0 if not, so a thread
    // that never ran fails either expectation.
    std::atomic<int> entered{-1};
};

DWORD WINAPI tryEnter(LPVOID parameter) {
    auto* probe = static_cast<SectionProbe*>(parameter);
    const BOOL got = TryEnterCriticalSection(probe->section);
    if (got) LeaveCriticalSection(probe->section);
    probe->entered = got;
    return 0;
}

// The try must come from another thread, because the owner would get in again. The probe is on
// this stack, which works only because the wait lasts until the thread has ended.
int enteredFromAnotherThread(CRITICAL_SECTION* section) {
    SectionProbe probe{section};
    HANDLE thread = CreateThread(nullptr, 0, tryEnter, &probe, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return probe.entered;
}

TEST_F(KernelTest, CriticalSectionIsRecursiveForItsOwner) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    // Entered twice, so it takes two leaves before another thread can get in: the probe gives 0, 0
    // and then 1.
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_EQ(enteredFromAnotherThread(&section), 0);
    LeaveCriticalSection(&section);
    EXPECT_EQ(enteredFromAnotherThread(&section), 0) << "still held once";
    LeaveCriticalSection(&section);
    EXPECT_EQ(enteredFromAnotherThread(&section), 1);
    DeleteCriticalSection(&section);
    EXPECT_EQ(section.Lock, nullptr);
}

TEST_F(KernelTest, DeletingAZeroedSectionDoesNothing) {
    // Never initialized, so Lock is null from the start and the delete has to cope with that.
    CRITICAL_SECTION section{};
    DeleteCriticalSection(&section);
    EXPECT_EQ(section.Lock, nullptr);
}

// --- Time, identity, debug output -------------------------------------------

TEST_F(KernelTest, SleepOnlyMovesTheVirtualClock) {
    // A fixed start gives an exact sum, 1000 + 250 = 1250, on both clocks.
    sim.clock.setNow(1000);
    Sleep(250);
    EXPECT_EQ(GetTickCount(), 1250u);
    EXPECT_EQ(timeGetTime(), 1250u);
}

TEST_F(KernelTest, TickCountWrapsLikeWindows) {
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which 32 bits keep 0x10.
    sim.clock.setNow(0xFFFFFFF0u);
    Sleep(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u);
}

TEST_F(KernelTest, CommandLineAndModuleComeFromTheProcess) {
    auto& process = sim.machine().service<platform::Process>();
    process.commandLine = "\"C:\\WINDOWS\\Mireval 2.scr\" /s";
    process.modulePath = "C:\\WINDOWS\\Mireval 2.scr";
    EXPECT_STREQ(GetCommandLineA(), "\"C:\\WINDOWS\\Mireval 2.scr\" /s");
    EXPECT_EQ(GetModuleHandleA(nullptr), platform::programInstance());
    // The module name is matched without its folder and ignoring case; the next line shows that
    // the extension may be left out too.
    EXPECT_EQ(GetModuleHandleA("mireval 2.SCR"), platform::programInstance());
    EXPECT_EQ(GetModuleHandleA("Mireval 2"), platform::programInstance());
    EXPECT_EQ(GetModuleHandleA("ddraw.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(KernelTest, DebugOutputIsRecordedInOrder) {
    OutputDebugStringA("first\n");
    OutputDebugStringA("second");
    // A null text is passed over: the count below stays at 2.
    OutputDebugStringA(nullptr);
    const auto texts = sim.machine().service<platform::DebugOutput>().texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "first\n");
    EXPECT_EQ(texts[1], "second");
}

TEST_F(KernelTest, CreateProcessHandsTheLineToTheHostShell) {
    for (bool hostStarts : {true, false}) {
        std::string seen;
        // Refers to seen and hostStarts of this pass, so the handler must be set anew in each pass
        // before a process is started.
        sim.shell.onStartProcess = [&](const std::string& line) {
            seen = line;
            return hostStarts;
        };
        STARTUPINFOA startup{};
        startup.cb = 68;
        PROCESS_INFORMATION info{};
        // An array and not a literal, because CreateProcessA takes a pointer to writable text.
        char line[] = "control.exe desk.cpl,,1";
        const BOOL started =
            CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
        EXPECT_EQ(seen, "control.exe desk.cpl,,1");
        // Must hold before going on, since the code below uses the handles in info only after a
        // successful start.
        ASSERT_EQ(started != FALSE, hostStarts);
        if (!hostStarts) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
            continue;
        }
        // The machine does not follow a host program: it counts as ended.
        EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(CloseHandle(info.hProcess));
        EXPECT_TRUE(CloseHandle(info.hThread));
    }
}

}  // namespace

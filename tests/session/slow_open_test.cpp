// A media file that opens slowly (a stalled share, a slow disk): the window
// answers meanwhile, every ending input ends the run at once and normally,
// nothing is moved after the end, and the late open closes what it opened.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "kernel/process.h"
#include "kernel/open_files.h"
#include "media/avi_object_counts.h"
#include "media/media_timing.h"
#include "menu/menu_controller.h"
#include "registry/registry.h"
#include "session/session_fixture.h"

namespace {

using platform::sim::SimEvents;

const std::set<std::string> storedNames{"screen0.dat", "screen1.dat"};
constexpr auto threadBound = std::chrono::seconds(10);
constexpr auto holdBound = std::chrono::seconds(5);

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Holds every AVIFileOpenA of one file (a path ending in "\" name, in any
// case) until release() or the hold's end, in real time, but never longer
// than holdBound: a saver that waited for the open instead of answering
// then goes on, and the test fails instead of hanging. Shared with the
// machine's hook, so that an open let go late finds it still there.
class OpenHold {
public:
    OpenHold(platform::Machine& machine, const std::string& name) : state_(std::make_shared<State>()) {
        state_->suffix = "\\" + lowerCase(name);
        machine.service<platform::MediaTiming>().onFileOpen = [state = state_](const char* path) { state->pass(path); };
    }
    ~OpenHold() { release(); }
    OpenHold(const OpenHold&) = delete;
    OpenHold& operator=(const OpenHold&) = delete;

    // Whether an open of the file has come to the hold.
    bool reached() const {
        std::lock_guard<std::mutex> guard(state_->lock);
        return state_->reached;
    }
    void release() {
        {
            std::lock_guard<std::mutex> guard(state_->lock);
            state_->released = true;
        }
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        std::string suffix;
        bool reached = false;
        bool released = false;

        void pass(const char* path) {
            if (!lowerCase(path).ends_with(suffix)) return;
            std::unique_lock<std::mutex> guard(lock);
            reached = true;
            changed.wait_for(guard, holdBound, [this] { return released; });
        }
    };
    std::shared_ptr<State> state_;
};

// Runs `action` on the first pump after the hold has been reached, that is,
// while the saver waits for the held open (the run's watch goes on).
void whenReached(SessionFixture& machine, const OpenHold& hold, std::function<void()> action) {
    machine.sim.events.onPump = [watch = machine.sim.events.onPump, &hold, action, done = false]() mutable {
        if (watch) watch();
        if (done || !hold.reached()) return;
        done = true;
        action();
    };
}

// The run reads its wait time from the system's timeout.
void setSystemWaitTime(SessionFixture& machine, int minutes) {
    machine.sim.systemSettings.values[platform::SystemSetting::ScreenSaveTimeout] = minutes * 60;
}

// No AVIFile object is left, and neither media file is held open.
void expectNothingOpen(SessionFixture& machine) {
    platform::AviObjectCounts counts = platform::aviObjectCounts();
    EXPECT_EQ(counts.files, 0u);
    EXPECT_EQ(counts.streams, 0u);
    EXPECT_EQ(counts.frameDecoders, 0u);
    EXPECT_EQ(counts.initCount, 0);
    const platform::OpenFiles& open = machine.sim.machine().service<platform::OpenFiles>();
    for (const std::string& name : storedNames) EXPECT_FALSE(open.isOpen(machine.mediaHostFolder() + "/" + name));
}

// --- Ended while the open is out ----------------------------------------------------

struct EndingInput {
    const char* name;
    std::function<void()> action;
};

const EndingInput endingInputs[] = {
    {"Key", SimEvents::key('Q')},
    {"Click", SimEvents::click()},
    {"Movement", SimEvents::mouseMove(400 + 60, 300)},
    // What an end signal becomes on the desktop.
    {"Deactivation", SimEvents::deactivate()},
};

struct HeldFile {
    const char* name;
    const char* held;              // the file whose open stalls
    size_t filesOfTheWorker;       // AVIFile files the worker holds while it waits
};

const HeldFile heldFiles[] = {
    {"Video", "screen0.avi", 0},
    // The video is open by then and stays the worker's until it closes it;
    // as an open file it cannot be moved back by the common end, and gets
    // its stored name at the program's end instead.
    {"Sound", "screen1.wav", 1},
};

class EndedWhileOpening : public ::testing::TestWithParam<std::tuple<HeldFile, EndingInput>> {};

TEST_P(EndedWhileOpening, EndsTheRunAtOnceAsTheUserEndsItAndTheLateOpenClosesItsFiles) {
    const auto& [file, input] = GetParam();
    SessionFixture machine;
    setSystemWaitTime(machine, 7);  // saved as "Wait time" only by this run's wind-up
    SimEvents::mouseMove(400, 300)();  // where the session finds the pointer
    OpenHold hold(machine.sim.machine(), file.held);
    whenReached(machine, hold, input.action);

    EXPECT_EQ(machine.run(), 0);
    EXPECT_TRUE(hold.reached());
    EXPECT_TRUE(platform::programThreadsRunning()) << "the open was not out when the run ended";
    EXPECT_EQ(machine.mediaFiles(), storedNames);
    EXPECT_TRUE(machine.sim.dialogs.messageBoxes.empty());
    EXPECT_TRUE(machine.sim.display.frames.empty());
    EXPECT_EQ(machine.sim.display.closeCount, 1);
    EXPECT_FALSE(machine.sim.display.opened);
    EXPECT_EQ(FindWindowA("ScrClass", "SaverWindow"), nullptr);
    EXPECT_EQ(machine.sim.storedNumber("Sound volume"), 8000u);
    EXPECT_EQ(machine.sim.storedNumber("Wait time"), 7u);
    EXPECT_EQ(machine.sim.systemSettings.values[platform::SystemSetting::ScreenSaveTimeout], 7 * 60);
    EXPECT_EQ(platform::aviObjectCounts().files, file.filesOfTheWorker);

    hold.release();
    ASSERT_TRUE(platform::waitForProgramThreads(threadBound));
    expectNothingOpen(machine);
    EXPECT_EQ(machine.mediaFiles(), storedNames);
}

INSTANTIATE_TEST_SUITE_P(Table, EndedWhileOpening,
                         ::testing::Combine(::testing::ValuesIn(heldFiles), ::testing::ValuesIn(endingInputs)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "HeldEndedBy" +
                                    std::get<1>(info.param).name;
                         });

// A stored file that cannot be moved (another program holds it open) opens
// under its stored name, and, let go after the end, opens fine: the worker
// must then move nothing more and close every track it opened.
class OpenedAfterTheEnd : public ::testing::TestWithParam<const char*> {};

TEST_P(OpenedAfterTheEnd, MovesNothingMoreAndClosesWhatItOpened) {
    SessionFixture machine;
    const std::string held = GetParam();
    const std::string path = machine.mediaHostFolder() + "/" + held;
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    auto otherProgram = std::make_unique<platform::OpenFileHold>(descriptor);
    OpenHold hold(machine.sim.machine(), held);
    whenReached(machine, hold, SimEvents::key('Q'));

    EXPECT_EQ(machine.run(), 0);
    EXPECT_EQ(machine.mediaFiles(), storedNames);
    hold.release();
    ASSERT_TRUE(platform::waitForProgramThreads(threadBound));
    otherProgram.reset();
    ::close(descriptor);
    EXPECT_EQ(machine.mediaFiles(), storedNames);
    expectNothingOpen(machine);
}

INSTANTIATE_TEST_SUITE_P(Table, OpenedAfterTheEnd, ::testing::Values("screen0.dat", "screen1.dat"),
                         [](const auto& info) {
                             return std::string(info.param == std::string("screen0.dat") ? "Video" : "Sound");
                         });

// --- Slow, but done before any input ------------------------------------------------------

TEST(SlowOpen, ThatFinishesBeforeAnyInputPlaysWithSound) {
    SessionFixture machine;
    machine.sim.audio.present = true;
    OpenHold hold(machine.sim.machine(), "screen1.wav");
    whenReached(machine, hold, [&] { hold.release(); });
    bool soundPlaying = false;
    machine.sim.events.at(10, [&] { soundPlaying = machine.sim.audio.isOpen(); });
    machine.sim.events.at(12, SimEvents::key('Q'));

    EXPECT_EQ(machine.run(), 0);
    EXPECT_TRUE(hold.reached());
    std::vector<int> shown = machine.shownFrameNumbers();
    ASSERT_GE(shown.size(), 12u);
    for (size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], static_cast<int>((i + 1) % SessionFixture::videoFrames)) << "frame " << i;
    EXPECT_TRUE(soundPlaying);
    EXPECT_GT(machine.sim.audio.framesPlayed(), 0u);
    EXPECT_FALSE(platform::programThreadsRunning());
    EXPECT_EQ(machine.mediaFiles(), storedNames);
    EXPECT_TRUE(machine.sim.dialogs.messageBoxes.empty());
}

// The menu starts only once the tracks are open: a Space pressed while they
// open waits for it, and then opens the menu as it would have while playing.
TEST(SlowOpen, ASpacePressedMeanwhileOpensTheMenuOnceItPlays) {
    SessionFixture machine;
    OpenHold hold(machine.sim.machine(), "screen0.avi");
    whenReached(machine, hold, [&] {
        SimEvents::key(VK_SPACE)();
        hold.release();
    });
    MenuView view{};
    machine.sim.events.at(40, [&] { view = currentMenuView(); });
    machine.sim.events.at(41, SimEvents::deactivate());

    EXPECT_EQ(machine.run(), 0);
    EXPECT_TRUE(hold.reached());
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.alpha, 255) << "the fade-in never ended";
    EXPECT_EQ(machine.mediaFiles(), storedNames);
}

// A held open that then fails ends as every failed open does.
TEST(SlowOpen, ThatThenFailsEndsWithTheMediaMessage) {
    SessionFixture machine;
    machine.replaceMediaFile("screen0.dat", "novideo");
    OpenHold hold(machine.sim.machine(), "screen0.avi");
    whenReached(machine, hold, [&] { hold.release(); });

    EXPECT_EQ(machine.run(), 255);
    EXPECT_TRUE(hold.reached());
    ASSERT_EQ(machine.messageTexts(), std::vector<std::string>{sessionMessages::media});
    EXPECT_TRUE(machine.sim.display.frames.empty());
    EXPECT_FALSE(machine.sim.display.opened);
    EXPECT_EQ(machine.mediaFiles(), storedNames);
    EXPECT_FALSE(platform::programThreadsRunning());
    expectNothingOpen(machine);
}

}  // namespace

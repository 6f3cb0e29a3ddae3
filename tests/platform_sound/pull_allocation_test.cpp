// The sound device's pull runs on the host's audio thread, where an
// allocation may wait on a lock held elsewhere: it must allocate nothing,
// also while notifications fire, with or without a stop notification, and
// when one pull passes the whole buffer. The test program's operator new counts
// the allocations of a thread that asks it to.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "sim/sim_machine.h"
#include "sound/sound_device.h"

namespace {
thread_local bool countingHere = false;
thread_local int allocationsHere = 0;
}  // namespace

// GCC takes the free of a block from this operator new, once inlined into a
// caller's delete, for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t bytes) {
    if (countingHere) ++allocationsHere;
    if (void* block = std::malloc(bytes ? bytes : 1)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) { return operator new(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    if (countingHere) ++allocationsHere;
    return std::malloc(bytes ? bytes : 1);
}
void* operator new[](std::size_t bytes, const std::nothrow_t& nothrow) noexcept { return operator new(bytes, nothrow); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { operator delete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { operator delete(block); }

namespace {

struct PullCase {
    const char* name;
    DWORD chunkBytes;    // ten notifications, one at each chunk's start
    bool stopNotification;
    std::vector<int> periods;  // the frames of each pull, in turn
};

class SoundDevicePull : public ::testing::TestWithParam<PullCase> {};

TEST_P(SoundDevicePull, AllocatesNothingWhileNotificationsFire) {
    const PullCase& c = GetParam();
    platform::sim::SimMachine sim;  // its clock stays put: the sim's own thread never pulls
    sim.audio.present = true;
    IDirectSound* sound = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
    ASSERT_EQ(sound->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY), DS_OK);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = 10 * c.chunkBytes;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(sound->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    void* notifyInterface = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, &notifyInterface), DS_OK);
    auto* notify = static_cast<IDirectSoundNotify*>(notifyInterface);
    std::vector<DSBPOSITIONNOTIFY> positions;
    for (DWORD i = 0; i < 10; ++i) positions.push_back({i * c.chunkBytes, CreateEventA(nullptr, TRUE, FALSE, nullptr)});
    if (c.stopNotification) positions.push_back({DSBPN_OFFSETSTOP, CreateEventA(nullptr, TRUE, FALSE, nullptr)});
    ASSERT_EQ(notify->SetNotificationPositions(DWORD(positions.size()), positions.data()), DS_OK);
    ASSERT_EQ(buffer->SetVolume(-600), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    platform::SoundDevice& device = platform::machine().service<platform::SoundDevice>();
    std::vector<int16_t> samples(2 * 8192);
    countingHere = true;
    for (int round = 0; round < 20; ++round)
        for (int frames : c.periods) device.pull(samples.data(), frames);
    countingHere = false;
    EXPECT_EQ(allocationsHere, 0);
    EXPECT_EQ(WaitForSingleObject(positions[1].hEventNotify, 0), DWORD(WAIT_OBJECT_0)) << "notifications fired";

    notify->Release();
    buffer->Release();
    sound->Release();
    for (const DSBPOSITIONNOTIFY& position : positions) CloseHandle(position.hEventNotify);
}

// A buffer of 1000 frames: the first pull gives the start of playback and
// a whole pass, every notification and the start's again, in one mix.
INSTANTIATE_TEST_SUITE_P(
    Buffers, SoundDevicePull,
    ::testing::Values(PullCase{"WithAStopAtTheHostsPeriodsAndOthers", 4096, true, {256, 1024, 4096, 17}},
                      PullCase{"WithoutAStopAWholePassAtATime", 400, false, {1001, 1000, 999, 4096}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

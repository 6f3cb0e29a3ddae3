// DirectSound's position notifications on the sim device: as a looping
// buffer plays, each notification fires once per pass of the play cursor,
// also where a mix period ends exactly on its offset, and at the start of
// playback for offset 0.
#include <gmock/gmock.h>

#include <windows.h>

#include <vector>

#include "sim/sim_machine.h"

namespace {

constexpr DWORD periodBytes = 256 * 4;  // one sim period of 22050 Hz stereo 16-bit, the device's own format
constexpr DWORD ringBytes = 8 * periodBytes;

TEST(SoundNotifications, EachFiresOncePerPassOfThePlayCursor) {
    platform::sim::SimMachine sim;
    sim.audio.present = true;
    sim.audio.patience = 0;  // nothing is written: the device plays on
    IDirectSound* sound = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
    ASSERT_EQ(sound->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY), DS_OK);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_CTRLPOSITIONNOTIFY;
    desc.dwBufferBytes = ringBytes;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(sound->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    void* notifyInterface = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, &notifyInterface), DS_OK);
    auto* notify = static_cast<IDirectSoundNotify*>(notifyInterface);

    // The start, the end of the first period exactly, within a period, and
    // the ring's last frame.
    const DWORD offsets[] = {0, periodBytes, periodBytes + 476, ringBytes - 4};
    std::vector<DSBPOSITIONNOTIFY> positions;
    for (DWORD offset : offsets) positions.push_back({offset, CreateEventA(nullptr, TRUE, FALSE, nullptr)});
    ASSERT_EQ(notify->SetNotificationPositions(DWORD(positions.size()), positions.data()), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    // A millisecond at a time is less than a period: each event is seen
    // (and reset) before it could fire again.
    constexpr uint64_t passes = 10;
    std::vector<int> fired(positions.size(), 0);
    while (sim.audio.framesPlayed() < passes * ringBytes / 4) {
        sim.clock.advance(1);
        ASSERT_TRUE(sim.audio.catchUp());
        for (size_t i = 0; i < positions.size(); ++i) {
            if (WaitForSingleObject(positions[i].hEventNotify, 0) != WAIT_OBJECT_0) continue;
            ++fired[i];
            ResetEvent(positions[i].hEventNotify);
        }
    }
    EXPECT_THAT(fired, ::testing::Each(int(passes)));

    notify->Release();
    buffer->Release();
    sound->Release();
    for (const DSBPOSITIONNOTIFY& position : positions) CloseHandle(position.hEventNotify);
}

}  // namespace

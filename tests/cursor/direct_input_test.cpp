// The DirectInput mouse device as the platform offers it: buffered records
// while acquired, overflow and lost input, and the set-up calls it refuses.
#include <vector>

#include "cursor/cursor_fixture.h"
#include "win/dinput.h"

namespace {

// Exercises a buffered mouse device from creation to release. SetUp() only creates the input
// object, the device and an event, while setUp() gives the device its format, cooperative level,
// buffer and notification, which has to happen before Acquire(). The tests then feed simulated
// motion, buttons and wheel through feed() and read the resulting records, with readAll() or
// straight from GetDeviceData(). The refusal test leaves setUp() out, so that it meets the device
// only partly configured.
class DirectInputTest : public CursorTest {
protected:
    void SetUp() override {
        ASSERT_EQ(DirectInputCreateA(GetModuleHandleA(nullptr), 0x0700, &input, nullptr), DI_OK);
        ASSERT_EQ(input->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
        // The event resets itself and starts unsignalled, so a wait that succeeds also consumes
        // the signal.
        event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    }
    void TearDown() override {
        // The pointers are still null when an assertion stopped SetUp() early, hence the checks.
        if (mouse) mouse->Release();
        if (input) input->Release();
        CloseHandle(event);
    }

    // Hands back the raw result instead of asserting, because one test expects a refusal. The
    // zeroed dwObj goes with DIPH_DEVICE, which addresses the whole device.
    HRESULT setBufferSize(DWORD records) {
        DIPROPDWORD size{};
        size.diph.dwSize = sizeof(size);
        size.diph.dwHeaderSize = sizeof(size.diph);
        size.diph.dwHow = DIPH_DEVICE;
        size.dwData = records;
        return mouse->SetProperty(DIPROP_BUFFERSIZE, &size.diph);
    }
    void setUp(DWORD records = 64) {
        ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
        ASSERT_EQ(mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        ASSERT_EQ(setBufferSize(records), DI_OK);
        ASSERT_EQ(mouse->SetEventNotification(event), DI_OK);
    }
    // Every record left, one call at a time, with the last result.
    std::vector<DIDEVICEOBJECTDATA> readAll(HRESULT& last) {
        std::vector<DIDEVICEOBJECTDATA> records;
        for (;;) {
            DIDEVICEOBJECTDATA record{};
            // The count goes in as the room available and comes back as the number of records
            // read, so it is set again for each call.
            DWORD count = 1;
            last = mouse->GetDeviceData(sizeof(record), &record, &count, 0);
            // DI_BUFFEROVERFLOW is a success code and does not end the loop; a later call then
            // replaces it in last.
            if (FAILED(last) || count == 0) return records;
            records.push_back(record);
        }
    }

    LPDIRECTINPUTA input = nullptr;
    LPDIRECTINPUTDEVICEA mouse = nullptr;
    HANDLE event = nullptr;
};

TEST_F(DirectInputTest, RecordsComeOnlyWhileAcquired) {
    setUp();
    // Fed before Acquire(), this step must neither signal the event nor turn up among the records
    // counted below.
    feed().step(4, 0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    // A step along both axes yields two records, X then Y. With the press, the release and the
    // wheel that makes five.
    feed().step(5, -3);
    feed().button(0, true);
    feed().button(0, false);
    feed().wheel(-120);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    HRESULT last;
    std::vector<DIDEVICEOBJECTDATA> records = readAll(last);
    EXPECT_EQ(last, DI_OK);
    ASSERT_EQ(records.size(), 5u);
    // dwData is unsigned, so negative movement is compared in its wrapped form. A press sets the
    // high bit, 0x80, and a release gives 0.
    const DWORD expected[][2] = {{DIMOFS_X, 5}, {DIMOFS_Y, static_cast<DWORD>(-3)}, {DIMOFS_BUTTON0, 0x80},
                                 {DIMOFS_BUTTON0, 0}, {DIMOFS_Z, static_cast<DWORD>(-120)}};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].dwOfs, expected[i][0]) << i;
        EXPECT_EQ(records[i].dwData, expected[i][1]) << i;
        if (i > 0) {
            EXPECT_GT(records[i].dwSequence, records[i - 1].dwSequence);
        }
    }
    ASSERT_EQ(mouse->Unacquire(), DI_OK);
    feed().step(1, 1);
    DWORD count = 1;
    DIDEVICEOBJECTDATA record{};
    EXPECT_EQ(mouse->GetDeviceData(sizeof(record), &record, &count, 0), DIERR_NOTACQUIRED);
}

TEST_F(DirectInputTest, AFullBufferDropsRecordsAndSaysSo) {
    // With room for two records, the steps 1, 2 and 3 leave 1 and 2 in the buffer: the newest is
    // dropped, not the oldest.
    setUp(2);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    feed().step(1, 0);
    feed().step(2, 0);
    feed().step(3, 0);
    DIDEVICEOBJECTDATA records[4]{};
    DWORD count = 4;
    EXPECT_EQ(mouse->GetDeviceData(sizeof(records[0]), records, &count, 0), DI_BUFFEROVERFLOW);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(records[0].dwData, 1u);
    EXPECT_EQ(records[1].dwData, 2u);
    // The previous call wrote 2 into count. This second read shows that the overflow is reported
    // once and the buffer is then empty.
    count = 4;
    EXPECT_EQ(mouse->GetDeviceData(sizeof(records[0]), records, &count, 0), DI_OK);
    EXPECT_EQ(count, 0u);
}

TEST_F(DirectInputTest, LosingTheInputIsToldOnceAndAcquiringTakesItBack) {
    setUp();
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    feed().step(7, 0);
    feed().lose();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    HRESULT last;
    // The step of 7 was buffered before the loss, yet it is not delivered.
    EXPECT_TRUE(readAll(last).empty());
    EXPECT_EQ(last, DIERR_INPUTLOST);
    readAll(last);
    EXPECT_EQ(last, DIERR_NOTACQUIRED);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    feed().step(2, 0);
    // Only the new step's X record arrives; the 7 from before the loss does not come back.
    EXPECT_EQ(readAll(last).size(), 1u);
}

TEST_F(DirectInputTest, AcquiringNeedsTheForeground) {
    setUp();
    HWND other = CreateWindowExA(0, "CursorTest", "Other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    // The device was set up with DISCL_FOREGROUND for the fixture's window, so another window in
    // front is enough to refuse it.
    SetForegroundWindow(other);
    EXPECT_EQ(mouse->Acquire(), DIERR_OTHERAPPHASPRIO);
    SetForegroundWindow(window);
    EXPECT_EQ(mouse->Acquire(), DI_OK);
    EXPECT_EQ(mouse->Acquire(), DI_NOEFFECT);
    DestroyWindow(other);
}

TEST_F(DirectInputTest, RefusesWhatItDoesNotOffer) {
    LPDIRECTINPUTA other = nullptr;
    EXPECT_EQ(DirectInputCreateA(nullptr, 0x0800, &other, nullptr), DIERR_BETADIRECTINPUTVERSION);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(DirectInputCreateA(nullptr, 0x0200, &other, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    // A non-null start value shows that the failing call itself writes null.
    LPDIRECTINPUTDEVICEA keyboard = reinterpret_cast<LPDIRECTINPUTDEVICEA>(1);
    const GUID sysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    EXPECT_EQ(input->CreateDevice(sysKeyboard, &keyboard, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(keyboard, nullptr);
    EXPECT_EQ(mouse->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DIERR_UNSUPPORTED);
    // This level names neither foreground nor background.
    EXPECT_EQ(mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
    // Without a data format there is nothing to acquire.
    EXPECT_EQ(mouse->Acquire(), DIERR_INVALIDPARAM);
    ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    ASSERT_EQ(mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    DWORD count = 1;
    DIDEVICEOBJECTDATA record{};
    // No buffer size was set on this device, so it can be acquired but has no records to hand out.
    EXPECT_EQ(mouse->GetDeviceData(sizeof(record), &record, &count, 0), DIERR_NOTBUFFERED);
    EXPECT_EQ(setBufferSize(8), DIERR_ACQUIRED);
}

}  // namespace

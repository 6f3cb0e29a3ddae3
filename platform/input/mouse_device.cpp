/*
 * Buffers mouse events for one program and hands them out through GetDeviceData. A program sets
 * the format and the window, then acquires the device; the settings are refused while it is
 * acquired. From then on the feed's calls add records and set the program's event, until
 * Unacquire, a loss or the last Release ends the acquisition. The feed's lock is taken before the
 * device's, so calls into the feed and to the host are made after the device's own lock is
 * released.
 */
#include "input/mouse_device.h"
#include "modules/com_object.h"

#include <algorithm>

#include "core/machine.h"
#include "win/kernel.h"
#include "win/user.h"

namespace platform::input {

namespace {

// The data of a button record: 0x80 for a press, 0 for a release.
constexpr BYTE pressedBit = 0x80;
constexpr int buttonCount = 4;

}  // namespace

// The feed may call in as soon as attach() has the pointer. Until Acquire succeeds those calls
// find acquired_ false and record nothing.
MouseDevice::MouseDevice() { machine().service<MouseFeed>().attach(this); }

MouseDevice::~MouseDevice() = default;

HRESULT MouseDevice::QueryInterface(REFIID iid, void** object) {
    return answerQuery<IDirectInputDeviceA>(this, IID_IDirectInputDeviceA, iid, object);
}

ULONG MouseDevice::AddRef() { return ++refs_; }

ULONG MouseDevice::Release() {
    const ULONG left = --refs_;
    if (left != 0) return left;
    // Detaching waits for the feed's lock, so when it returns no feed call is still running in
    // this device and none can start. Only then can the object be deleted.
    machine().service<MouseFeed>().detach(this);
    bool wasAcquired;
    {
        std::lock_guard<std::mutex> guard(lock_);
        wasAcquired = acquired_;
    }
    if (wasAcquired) tellHost(false);
    delete this;
    return 0;
}

// The object table is not compared, since the records carry the DIMOFS_ offsets whatever the table
// says.
HRESULT MouseDevice::SetDataFormat(LPCDIDATAFORMAT format) {
    if (!format || format->dwSize != sizeof(DIDATAFORMAT) || format->dwObjSize != sizeof(DIOBJECTDATAFORMAT))
        return DIERR_INVALIDPARAM;
    // Only the standard mouse layout: its size and its relative axes.
    if (format->dwDataSize != c_dfDIMouse.dwDataSize || !(format->dwFlags & DIDF_RELAXIS)) return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(lock_);
    if (acquired_) return DIERR_ACQUIRED;
    formatSet_ = true;
    return DI_OK;
}

HRESULT MouseDevice::SetCooperativeLevel(HWND window, DWORD flags) {
    // Comparing the two tests with != demands exactly one flag of each pair: neither or both is an
    // invalid parameter.
    const bool oneSharing = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
    const bool oneScope = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
    if (!oneSharing || !oneScope || !IsWindow(window)) return DIERR_INVALIDPARAM;
    // The machine's windows always get their mouse messages: an exclusive
    // mouse is not offered.
    if (flags & DISCL_EXCLUSIVE) return DIERR_UNSUPPORTED;
    std::lock_guard<std::mutex> guard(lock_);
    if (acquired_) return DIERR_ACQUIRED;
    window_ = window;
    cooperativeFlags_ = flags;
    return DI_OK;
}

HRESULT MouseDevice::SetProperty(const GUID* property, LPCDIPROPHEADER header) {
    // The property is compared as a pointer value and is not read through, because DirectInput's
    // predefined properties are small numbers cast to pointers.
    if (property != DIPROP_BUFFERSIZE) return DIERR_UNSUPPORTED;
    // The size must be checked before the cast below, which reads past the header into
    // DIPROPDWORD.
    if (!header || header->dwSize != sizeof(DIPROPDWORD) || header->dwHeaderSize != sizeof(DIPROPHEADER) ||
        header->dwHow != DIPH_DEVICE || header->dwObj != 0)
        return DIERR_INVALIDPARAM;
    const DWORD size = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    std::lock_guard<std::mutex> guard(lock_);
    if (acquired_) return DIERR_ACQUIRED;
    capacity_ = size;
    return DI_OK;
}

HRESULT MouseDevice::SetEventNotification(HANDLE event) {
    std::lock_guard<std::mutex> guard(lock_);
    if (acquired_) return DIERR_ACQUIRED;
    event_ = event;
    return DI_OK;
}

bool MouseDevice::windowInForeground() const {
    return GetForegroundWindow() == window_;
}

// Call without lock_ held. A host that has registered no events is skipped.
void MouseDevice::tellHost(bool held) {
    if (HostEvents* events = machine().host().events) events->holdPointer(held);
}

HRESULT MouseDevice::Acquire() {
    const HRESULT result = tryAcquire();
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Done even when the attempt failed: lose() left readOut_ false with an empty buffer, and
        // trying again is what settles it. Unread records of a device already acquired keep it
        // false.
        readOut_ = records_.empty();
    }
    machine().service<MouseFeed>().noteDrained();
    // DI_NOEFFECT is left out, so the host hears of one acquisition once.
    if (result == DI_OK) tellHost(true);
    return result;
}

HRESULT MouseDevice::tryAcquire() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!formatSet_ || !window_) return DIERR_INVALIDPARAM;
        if (acquired_) return DI_NOEFFECT;
    }
    // Asked outside the device's lock: the windows have locks of their own.
    const bool foreground = windowInForeground();
    std::lock_guard<std::mutex> guard(lock_);
    if ((cooperativeFlags_ & DISCL_FOREGROUND) && !foreground) return DIERR_OTHERAPPHASPRIO;
    // Checked again because another thread may have acquired the device while the lock was free.
    // Going on would clear the records gathered since.
    if (acquired_) return DI_NOEFFECT;
    acquired_ = true;
    // A fresh acquisition forgets an unreported loss, an old overflow and old records.
    lostPending_ = false;
    overflowed_ = false;
    records_.clear();
    return DI_OK;
}

HRESULT MouseDevice::Unacquire() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!acquired_) return DI_NOEFFECT;
        acquired_ = false;
        readOut_ = true;
        records_.clear();
    }
    machine().service<MouseFeed>().noteDrained();
    tellHost(false);
    return DI_OK;
}

HRESULT MouseDevice::GetDeviceData(DWORD objectDataSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut, DWORD flags) {
    if (objectDataSize != sizeof(DIDEVICEOBJECTDATA) || !inOut) return DIERR_INVALIDPARAM;
    HRESULT result = DI_OK;
    bool nowEmpty = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The loss is reported once; later reads get DIERR_NOTACQUIRED until the device is
        // acquired again.
        if (lostPending_) {
            // Read out once the program has tried to acquire it again.
            lostPending_ = false;
            *inOut = 0;
            return DIERR_INPUTLOST;
        } else if (!acquired_) {
            *inOut = 0;
            return DIERR_NOTACQUIRED;
        } else if (capacity_ == 0) {
            *inOut = 0;
            return DIERR_NOTBUFFERED;
        } else {
            // On entry *inOut is the room in data, on return the number of records taken. With
            // room for 16 and 3 buffered, the count is 3.
            const size_t count = std::min<size_t>(*inOut, records_.size());
            // Without a place to put them, the records are only counted (or
            // dropped, which is how a program flushes the buffer).
            if (data) std::copy_n(records_.begin(), count, data);
            if (!(flags & DIGDD_PEEK)) records_.erase(records_.begin(), records_.begin() + static_cast<ptrdiff_t>(count));
            *inOut = static_cast<DWORD>(count);
            if (overflowed_) result = DI_BUFFEROVERFLOW;
            overflowed_ = false;
            // Taking the last records is not enough: the program may still be working on them.
            // Only a further read that finds nothing marks the buffer as read out. A call with
            // *inOut of 0 while records wait does not count.
            if (count == 0 && records_.empty()) {
                readOut_ = true;
                nowEmpty = true;
            }
        }
    }
    if (nowEmpty) machine().service<MouseFeed>().noteDrained();
    return result;
}

// --- What the feed reports ----------------------------------------------------------

void MouseDevice::signal() {
    if (event_) SetEvent(event_);
}

// The caller holds lock_. A full buffer keeps its oldest records and drops the new one: with a
// capacity of 2, the third record only sets overflowed_. Dropped records use up no sequence
// number.
void MouseDevice::record(DWORD offset, DWORD data) {
    if (records_.size() >= capacity_) {
        overflowed_ = true;
        return;
    }
    records_.push_back(DIDEVICEOBJECTDATA{offset, data, GetTickCount(), ++sequence_});
    readOut_ = false;
}

void MouseDevice::step(int dx, int dy) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!acquired_ || (dx == 0 && dy == 0)) return;
    // One movement gives up to two records but a single signal. A step of (3, -2) records X with 3
    // and Y with 0xFFFFFFFE, which the program reads back as a signed -2.
    if (dx != 0) record(DIMOFS_X, static_cast<DWORD>(dx));
    if (dy != 0) record(DIMOFS_Y, static_cast<DWORD>(dy));
    signal();
}

void MouseDevice::button(int index, bool down) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!acquired_ || index < 0 || index >= buttonCount) return;
    // The button offsets are consecutive, so index 2 gives DIMOFS_BUTTON2.
    record(static_cast<DWORD>(DIMOFS_BUTTON0 + index), down ? pressedBit : 0);
    signal();
}

void MouseDevice::wheel(int delta) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!acquired_ || delta == 0) return;
    record(DIMOFS_Z, static_cast<DWORD>(delta));
    signal();
}

void MouseDevice::lose() {
    bool wasAcquired;
    {
        std::lock_guard<std::mutex> guard(lock_);
        wasAcquired = acquired_;
        if (!acquired_) return;
        acquired_ = false;
        lostPending_ = true;
        // Holds up MouseFeed::settle() until the program reacts by calling Acquire.
        readOut_ = false;
        records_.clear();
        // Wakes a program waiting on its event, so that its next read returns DIERR_INPUTLOST.
        signal();
    }
    if (wasAcquired) tellHost(false);
}

// Called by the feed under its lock. A device that was never acquired reports true and so delays
// no one.
bool MouseDevice::drained() {
    std::lock_guard<std::mutex> guard(lock_);
    return readOut_;
}

}  // namespace platform::input

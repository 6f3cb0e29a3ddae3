// DirectSound's objects: the DirectSound object of the default device, its
// primary buffer (the device's format) and secondary buffers with their
// notification interface, over the machine's SoundDevice.
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "sound/sound_device.h"
#include "modules/com_object.h"

using platform::SoundBuffer;
using platform::SoundDevice;

namespace {

// GetFormat of either kind of buffer: the size alone when no room is given.
HRESULT answerFormat(const WAVEFORMATEX& held, LPWAVEFORMATEX format, DWORD bytes, LPDWORD written) {
    // The size goes out before either check, so a caller can ask for it with a null format, make
    // room and call again. With both pointers null there is nothing to answer and the call fails.
    if (written) *written = sizeof(WAVEFORMATEX);
    if (!format) return written ? DS_OK : DSERR_INVALIDPARAM;
    // The whole structure is copied below, so less room than that has to be refused first.
    if (bytes < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
    *format = held;
    return DS_OK;
}

constexpr DWORD descriptionSize = sizeof(DSBUFFERDESC);
// CreateSoundBuffer refuses a secondary buffer with a flag outside this set, so a new flag must be
// added here before a program can use it.
constexpr DWORD secondaryFlags = DSBCAPS_STATIC | DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE |
                                 DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                                 DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_STICKYFOCUS | DSBCAPS_GLOBALFOCUS |
                                 DSBCAPS_GETCURRENTPOSITION2;

SoundDevice& device() { return platform::machine().service<SoundDevice>(); }

// Shared by CreateSoundBuffer and the primary buffer's SetFormat. The last test ties the fields
// together: 2 channels of 16 bits need a block of 2 * 16 / 8 = 4 bytes. A format that passes has a
// block of at least one byte, so the divisions by nBlockAlign elsewhere cannot divide by zero.
bool playablePcm(const WAVEFORMATEX* format) {
    return format && format->wFormatTag == WAVE_FORMAT_PCM &&
           (format->wBitsPerSample == 8 || format->wBitsPerSample == 16) && format->nChannels >= 1 &&
           format->nChannels <= 2 && format->nSamplesPerSec >= 100 && format->nSamplesPerSec <= 200000 &&
           format->nBlockAlign == format->nChannels * format->wBitsPerSample / 8;
}

class DirectSoundObject;

// One COM object with two interfaces and a single reference count. The samples, cursor and flags
// live in the SoundBuffer, which the device is given too; this class puts argument checks and the
// device's lock around it. The lock is not recursive, so a method that holds it must not call
// another that takes it.
class SecondaryBuffer final : public IDirectSoundBuffer, public IDirectSoundNotify {
public:
    // Hands the state to the device; the destructor takes the same state out again, whether the
    // buffer ends by its own Release or with its DirectSound object.
    SecondaryBuffer(DirectSoundObject* owner, std::shared_ptr<SoundBuffer> state) : owner_(owner), state_(std::move(state)) {
        device().add(state_);
    }
    ~SecondaryBuffer() { device().remove(state_); }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (!object) return DSERR_INVALIDPARAM;
        *object = nullptr;
        // IUnknown and IDirectSoundBuffer get the same pointer, as COM identity requires. The
        // casts matter, since the two base interfaces lie at different addresses within the
        // object. Notifications are offered only to a buffer created with the flag for them.
        if (iid == IID_IUnknown || iid == IID_IDirectSoundBuffer) *object = static_cast<IDirectSoundBuffer*>(this);
        else if (iid == IID_IDirectSoundNotify && (state_->flags & DSBCAPS_CTRLPOSITIONNOTIFY))
            *object = static_cast<IDirectSoundNotify*>(this);
        else return DSERR_NOINTERFACE;
        // The pointer handed out carries a reference that the caller must release; the failing
        // paths returned before this.
        ++references_;
        return DS_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++references_; }
    STDMETHOD_(ULONG, Release)() override;

    STDMETHODIMP GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override {
        std::lock_guard<std::mutex> guard(device().lock());
        const DWORD size = static_cast<DWORD>(state_->data.size());
        if (playCursor) *playCursor = state_->cursor;
        // The device mixes one period ahead; a small safe margin stands for it.
        const DWORD margin = state_->playing ? state_->format.nAvgBytesPerSec / 100 / state_->format.nBlockAlign *
                                                   state_->format.nBlockAlign
                                             : 0;
        // At 88200 bytes a second and 4-byte frames the margin is 88200 / 100 = 882, cut to whole
        // frames: 880. With the cursor at 43900 in a ring of 44100 bytes, the write cursor wraps
        // to 680. A stopped buffer has no margin, so both cursors agree.
        if (writeCursor) *writeCursor = (state_->cursor + margin) % size;
        return DS_OK;
    }
    STDMETHODIMP GetFormat(LPWAVEFORMATEX format, DWORD bytes, LPDWORD written) override {
        return answerFormat(state_->format, format, bytes, written);
    }
    STDMETHODIMP GetVolume(LPLONG volume) override {
        if (!volume) return DSERR_INVALIDPARAM;
        if (!(state_->flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        *volume = state_->volume.load();
        return DS_OK;
    }
    STDMETHODIMP GetStatus(LPDWORD status) override {
        if (!status) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(device().lock());
        *status = 0;
        if (state_->lost) *status |= DSBSTATUS_BUFFERLOST;
        // stop() leaves the looping flag as it was, so looping is reported only together with
        // playing.
        if (state_->playing) *status |= DSBSTATUS_PLAYING | (state_->looping ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }
    // Gives pointers straight into the ring, in two parts when the range runs past its end. The
    // program writes there and then tells Unlock how much it wrote.
    STDMETHODIMP Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second,
                      LPDWORD secondBytes, DWORD flags) override {
        if (!first || !firstBytes) return DSERR_INVALIDPARAM;
        *first = nullptr;
        *firstBytes = 0;
        // The second part is optional. It is cleared here and filled only when the range wraps.
        if (second) *second = nullptr;
        if (secondBytes) *secondBytes = 0;
        if (!deviceThere()) return DSERR_BUFFERLOST;
        const DWORD size = static_cast<DWORD>(state_->data.size());
        // GetCurrentPosition takes the device's lock itself, so this call must stay outside any
        // guard. It replaces the caller's offset before the range is checked.
        if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
        if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
        if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
        // For a ring of 1000 bytes, offset 900 and 300 bytes give a first part of 100 at 900 and a
        // second part of 200 at the ring's start.
        const DWORD firstPart = std::min(bytes, size - offset);
        // A wrapped range cannot be told through the first pointer alone.
        if (firstPart < bytes && (!second || !secondBytes)) return DSERR_INVALIDPARAM;
        *first = state_->data.data() + offset;
        *firstBytes = firstPart;
        if (firstPart < bytes) {
            *second = state_->data.data();
            *secondBytes = bytes - firstPart;
        }
        return DS_OK;
    }
    STDMETHODIMP Play(DWORD, DWORD, DWORD flags) override {
        // Comes before the guard, because deviceThere takes the same lock.
        if (!deviceThere()) return DSERR_BUFFERLOST;
        std::lock_guard<std::mutex> guard(device().lock());
        state_->lost = false;
        // The cursor is left where it is: play resumes after a Stop, and on a playing buffer only
        // the loop flag changes.
        state_->start((flags & DSBPLAY_LOOPING) != 0);
        return DS_OK;
    }
    STDMETHODIMP SetCurrentPosition(DWORD position) override {
        std::lock_guard<std::mutex> guard(device().lock());
        if (position >= state_->data.size()) return DSERR_INVALIDPARAM;
        // Rounds down to a whole frame, so position 1003 with 4-byte frames becomes 1000.
        // Otherwise the mixer would read samples across frame borders.
        state_->cursor = position / state_->format.nBlockAlign * state_->format.nBlockAlign;
        // The fraction of a frame belonged to the old position.
        state_->phase = 0;
        return DS_OK;
    }
    STDMETHODIMP SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }
    STDMETHODIMP SetVolume(LONG volume) override {
        if (!(state_->flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        // Needs no lock: mixInto loads the value at the start of each mix and moves the gain
        // towards it.
        state_->volume.store(volume);
        return DS_OK;
    }
    STDMETHODIMP Stop() override {
        std::vector<HANDLE> signals;
        {
            std::lock_guard<std::mutex> guard(device().lock());
            // The stop events are only gathered under the lock. They are signalled after it is
            // released, so a thread they wake does not run into a lock still held here.
            state_->stop(signals);
        }
        SoundDevice::signal(signals);
        return DS_OK;
    }
    STDMETHODIMP Unlock(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) override {
        std::lock_guard<std::mutex> guard(device().lock());
        // A null or empty part counts as fine, so a program that got only one part from Lock can
        // pass nothing for the second. These marks feed the underrun count.
        if (!markWritten(first, firstBytes) || !markWritten(second, secondBytes)) return DSERR_INVALIDPARAM;
        return DS_OK;
    }
    STDMETHODIMP Restore() override { return reopened() ? DS_OK : DSERR_BUFFERLOST; }

    STDMETHODIMP SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions) override {
        if (count > 0 && !positions) return DSERR_INVALIDPARAM;
        {
            std::lock_guard<std::mutex> guard(device().lock());
            // New positions rebuild the stretches and clear their written marks, which would spoil
            // the underrun count of a running buffer.
            if (state_->playing) return DSERR_INVALIDCALL;
            if (!state_->setNotifications(positions, count)) return DSERR_INVALIDPARAM;
        }
        device().reserveSignals();
        return DS_OK;
    }

    // Freed with its DirectSound object, whatever its count.
    void orphan() { owner_ = nullptr; }

private:
    // A lost buffer can be written and played once the device is back.
    bool deviceThere() {
        {
            // The inner scope ends the guard before reopen() is called. A buffer that is not lost
            // passes whatever the device's state. The lost flag is not cleared here; Play and
            // reopened do that after success.
            std::lock_guard<std::mutex> guard(device().lock());
            if (!state_->lost || device().deviceOpen()) return true;
        }
        return device().reopen();
    }
    bool reopened() {
        if (!deviceThere()) return false;
        std::lock_guard<std::mutex> guard(device().lock());
        state_->lost = false;
        return true;
    }
    // Turns a pointer from Lock back into its offset: one that lies 900 bytes after the start
    // marks from 900. A range that leaves the ring is refused before anything is marked.
    bool markWritten(LPVOID at, DWORD bytes) {
        if (!at || bytes == 0) return true;
        const uint8_t* start = state_->data.data();
        const auto* pointer = static_cast<const uint8_t*>(at);
        if (pointer < start || pointer + bytes > start + state_->data.size()) return false;
        state_->markWritten(static_cast<DWORD>(pointer - start), bytes);
        return true;
    }

    // Not a counted reference. The owner deletes its remaining buffers itself, and a buffer
    // released earlier takes itself off the owner's list.
    DirectSoundObject* owner_;
    std::shared_ptr<SoundBuffer> state_;
    std::atomic<ULONG> references_{1};
};

// Holds no samples, just a format and a playing flag that GetStatus reports. SetFormat is the one
// method that reaches the device.
class PrimaryBuffer final : public IDirectSoundBuffer {
public:
    explicit PrimaryBuffer(DirectSoundObject* owner) : owner_(owner) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        return platform::answerQuery<IDirectSoundBuffer>(this, IID_IDirectSoundBuffer, iid, object, DSERR_INVALIDPARAM);
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++references_; }
    STDMETHOD_(ULONG, Release)() override;

    STDMETHODIMP GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override {
        if (playCursor) *playCursor = 0;
        if (writeCursor) *writeCursor = 0;
        return DS_OK;
    }
    STDMETHODIMP GetFormat(LPWAVEFORMATEX format, DWORD bytes, LPDWORD written) override {
        return answerFormat(format_, format, bytes, written);
    }
    STDMETHODIMP GetVolume(LPLONG) override { return DSERR_CONTROLUNAVAIL; }
    STDMETHODIMP GetStatus(LPDWORD status) override {
        // Play accepts nothing but looping, so the two status bits come and go together.
        if (!status) return DSERR_INVALIDPARAM;
        *status = playing_ ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
        return DS_OK;
    }
    // The program writes only secondary buffers; the mix is the device's.
    STDMETHODIMP Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return DSERR_PRIOLEVELNEEDED; }
    STDMETHODIMP Play(DWORD, DWORD, DWORD flags) override {
        if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
        playing_ = true;
        return DS_OK;
    }
    STDMETHODIMP SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    STDMETHODIMP SetFormat(LPCWAVEFORMATEX format) override;
    STDMETHODIMP SetVolume(LONG) override { return DSERR_CONTROLUNAVAIL; }
    STDMETHODIMP Stop() override {
        playing_ = false;
        return DS_OK;
    }
    STDMETHODIMP Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_INVALIDCALL; }
    STDMETHODIMP Restore() override { return DS_OK; }

    void orphan() { owner_ = nullptr; }

private:
    DirectSoundObject* owner_;
    // Stereo, 16 bits, 22050 Hz: a frame takes 4 bytes, hence 22050 * 4 = 88200 bytes a second.
    // GetFormat reports this until SetFormat succeeds.
    WAVEFORMATEX format_{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    bool playing_ = false;
    std::atomic<ULONG> references_{1};
};

// Owns its buffers through plain pointers. A buffer whose count reaches zero calls forget() first,
// so the final Release here deletes just those still alive.
class DirectSoundObject final : public IDirectSound {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        return platform::answerQuery<IDirectSound>(this, IID_IDirectSound, iid, object, DSERR_INVALIDPARAM);
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++references_; }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = --references_;
        if (left > 0) return left;
        // Buffers created from the object go with it.
        for (SecondaryBuffer* buffer : secondaries_) {
            buffer->orphan();
            delete buffer;
        }
        for (PrimaryBuffer* buffer : primaries_) {
            buffer->orphan();
            delete buffer;
        }
        // Comes after the loops, because the destructors of the secondary buffers still use the
        // device. It balances the acquire() in DirectSoundCreate.
        device().release();
        delete this;
        return 0;
    }

    STDMETHODIMP CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override {
        if (!buffer) return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (outer) return DSERR_NOAGGREGATION;
        if (!desc || desc->dwSize < descriptionSize) return DSERR_INVALIDPARAM;
        // A cooperative level must have been set before any buffer is created.
        if (level_ == 0) return DSERR_PRIOLEVELNEEDED;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            // A primary buffer is described without size or format; its format is changed later
            // through SetFormat.
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
            auto* primary = new PrimaryBuffer(this);
            primaries_.push_back(primary);
            *buffer = primary;
            return DS_OK;
        }
        if (desc->dwFlags & ~secondaryFlags) return DSERR_INVALIDPARAM;
        if (!playablePcm(desc->lpwfxFormat)) return DSERR_BADFORMAT;
        // The size must be a whole number of frames, so that the ring wraps on a frame border:
        // with 4-byte frames 1000 passes and 1002 does not.
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
            desc->dwBufferBytes % desc->lpwfxFormat->nBlockAlign != 0)
            return DSERR_INVALIDPARAM;
        WAVEFORMATEX format = *desc->lpwfxFormat;
        // Plain PCM has no extra bytes behind the structure, so a value left there by the caller
        // must not come back from GetFormat.
        format.cbSize = 0;
        auto state = std::make_shared<SoundBuffer>(format, desc->dwBufferBytes, desc->dwFlags);
        auto* secondary = new SecondaryBuffer(this, std::move(state));
        // The list entry adds no reference; the buffer's initial count of one belongs to the
        // caller.
        secondaries_.push_back(secondary);
        *buffer = secondary;
        return DS_OK;
    }
    STDMETHODIMP SetCooperativeLevel(HWND window, DWORD level) override {
        if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        level_ = level;
        return DS_OK;
    }

    DWORD level() const { return level_; }
    // Only takes the pointer off the list; the buffer's Release deletes it.
    void forget(SecondaryBuffer* buffer) {
        secondaries_.erase(std::remove(secondaries_.begin(), secondaries_.end(), buffer), secondaries_.end());
    }
    void forget(PrimaryBuffer* buffer) {
        primaries_.erase(std::remove(primaries_.begin(), primaries_.end(), buffer), primaries_.end());
    }

private:
    std::vector<SecondaryBuffer*> secondaries_;
    std::vector<PrimaryBuffer*> primaries_;
    // Zero means not set yet. SetCooperativeLevel refuses it, so a level once set cannot return to
    // it.
    DWORD level_ = 0;
    std::atomic<ULONG> references_{1};
};

ULONG SecondaryBuffer::Release() {
    const ULONG left = --references_;
    if (left > 0) return left;
    // Must come before the delete, or the owner would later delete the same buffer again.
    if (owner_) owner_->forget(this);
    delete this;
    return 0;
}

ULONG PrimaryBuffer::Release() {
    const ULONG left = --references_;
    if (left > 0) return left;
    if (owner_) owner_->forget(this);
    delete this;
    return 0;
}

HRESULT PrimaryBuffer::SetFormat(LPCWAVEFORMATEX format) {
    if (!playablePcm(format)) return DSERR_BADFORMAT;
    if (owner_ && owner_->level() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    // The device is asked first and the format kept only on success, so GetFormat does not report
    // a refused one. Just the rate and channel count go to the device.
    const HRESULT result = device().setFormat(static_cast<int>(format->nSamplesPerSec), format->nChannels);
    if (result != DS_OK) return result;
    format_ = *format;
    format_.cbSize = 0;
    return DS_OK;
}

}  // namespace

HRESULT WINAPI DirectSoundCreate(const GUID* deviceId, LPDIRECTSOUND* directSound, LPUNKNOWN outer) {
    if (!directSound) return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    if (deviceId) return DSERR_NODRIVER;  // only the default device is known
    // The device is acquired before the object exists, so a failure leaves the caller with a null
    // pointer and nothing to release.
    const HRESULT result = device().acquire();
    if (result != DS_OK) return result;
    *directSound = new DirectSoundObject();
    return DS_OK;
}

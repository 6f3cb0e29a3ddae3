#include "sound/sound_track.h"

#include "sound/sound_decoder.h"
#include "sound/sound_streamer.h"

HRESULT openSoundTrack(MediaTrack* track) {
    AVIFileInit();
    HRESULT result = AVIFileOpenA(&track->file, track->playPath, OF_READ, nullptr);
    if (result != 0) return result;
    return openSoundStream(track);
}

void closeSoundTrack(MediaTrack* track) {
    releaseSoundStream();
    if (track->file) {
        AVIFileRelease(track->file);
        track->file = nullptr;
    }
    AVIFileExit();  // one per close, as each open made one AVIFileInit
    // A streaming thread the teardown could not wait out still reads them.
    if (!soundStreamer.threadLeftRunning) freeSoundData();
}

#include "shell/track_opening.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "shell/media_names.h"
#include "shell/media_track.h"
#include "sound/sound_track.h"
#include "system/settings.h"
#include "video/track_player.h"

struct TrackOpening {
    // Guards abandoned, done and the tracks' names and paths: the worker
    // forms and moves under it, the abandonment copies the names under it.
    CRITICAL_SECTION lock;
    bool abandoned;
    bool done;
    bool opened;  // both tracks open; read once done
    HANDLE thread;
    char mediaPath[mediaPathSize];
    MediaTrack tracks[mediaTrackCount];
};

namespace {

constexpr uint32_t firstFetchTime = 50;

// Names formed for both tracks before either is moved, so that the common
// end renames back exactly the tracks that were reached.
void formStoredNames(TrackOpening& job) {
    for (int index = 0; index < mediaTrackCount; ++index)
        std::snprintf(job.tracks[index].storedName, sizeof(job.tracks[index].storedName), "screen%i.dat", index);
}

// "%s\%s" from the media path and the stored name, as both paths. A path
// that does not fit would name another file: the track then keeps empty
// paths, is not moved, and fails to open.
bool formTrackPaths(const char* mediaPath, MediaTrack& track) {
    // Formed apart first: the stored name lies in the same record as the paths.
    char path[sizeof(track.playPath)];
    int length = std::snprintf(path, sizeof(path), "%s\\%s", mediaPath, track.storedName);
    if (length < 0 || length >= static_cast<int>(sizeof(path))) {
        track.playPath[0] = '\0';
        return false;
    }
    std::memcpy(track.playPath, path, sizeof(track.playPath));
    std::memcpy(track.storedPath, path, sizeof(track.storedPath));
    return true;
}

// The track's paths and its move to the playing name, unless the session
// has ended meanwhile: false then, or when the paths do not fit.
bool prepareTrack(TrackOpening& job, int index) {
    MediaTrack& track = job.tracks[index];
    EnterCriticalSection(&job.lock);
    bool prepared = !job.abandoned && formTrackPaths(job.mediaPath, track);
    if (prepared) {
        track.lastFetchTime = firstFetchTime;
        renameForPlayback(&track, index == videoTrack);
    }
    LeaveCriticalSection(&job.lock);
    return prepared;
}

// When one fails (or the session ends between two), every track reached,
// the failed one included, is closed again, so that no media file is held
// open while the common end renames it back.
bool openTracks(TrackOpening& job) {
    for (int index = 0; index < mediaTrackCount; ++index) {
        MediaTrack& track = job.tracks[index];
        bool isVideo = index == videoTrack;
        bool opened = prepareTrack(job, index) && SUCCEEDED(isVideo ? openTrack(&track) : openSoundTrack(&track));
        if (!opened) {
            closeMediaTracks(job.tracks, index);
            return false;
        }
    }
    return true;
}

void copyNames(const TrackOpening& job) {
    for (int index = 0; index < mediaTrackCount; ++index) {
        const MediaTrack& from = job.tracks[index];
        MediaTrack& to = mediaTracks[index];
        std::memcpy(to.storedName, from.storedName, sizeof(to.storedName));
        std::memcpy(to.storedPath, from.storedPath, sizeof(to.storedPath));
        std::memcpy(to.playPath, from.playPath, sizeof(to.playPath));
    }
}

void freeJob(TrackOpening* job) {
    DeleteCriticalSection(&job->lock);
    delete job;
}

// The thread's handle is the main thread's to close.
void releaseThread(TrackOpening& job) {
    if (!job.thread) return;
    WaitForSingleObject(job.thread, INFINITE);
    CloseHandle(job.thread);
    job.thread = nullptr;
}

DWORD WINAPI openOnWorker(LPVOID parameter) {
    TrackOpening* job = static_cast<TrackOpening*>(parameter);
    bool opened = openTracks(*job);
    EnterCriticalSection(&job->lock);
    job->done = true;
    job->opened = opened;
    bool abandoned = job->abandoned;
    LeaveCriticalSection(&job->lock);
    if (!abandoned) return 0;
    // Nobody else will: the session has ended without these tracks.
    if (opened) closeMediaTracks(job->tracks, soundTrack);
    freeJob(job);
    return 0;
}

}  // namespace

void closeMediaTracks(MediaTrack* tracks, int last) {
    if (last >= soundTrack) closeSoundTrack(&tracks[soundTrack]);
    closeTrack(&tracks[videoTrack]);
}

TrackOpening* startTrackOpening(const char* mediaPath) {
    TrackOpening* job = new (std::nothrow) TrackOpening{};
    if (!job) return nullptr;
    InitializeCriticalSection(&job->lock);
    std::snprintf(job->mediaPath, sizeof(job->mediaPath), "%s", mediaPath);
    formStoredNames(*job);
    job->thread = CreateThread(nullptr, 0, openOnWorker, job, 0, nullptr);
    if (!job->thread) openOnWorker(job);
    return job;
}

HANDLE trackOpeningThread(const TrackOpening* job) { return job->thread; }

bool finishTrackOpening(TrackOpening* job) {
    releaseThread(*job);
    std::memcpy(mediaTracks, job->tracks, sizeof(mediaTracks));
    bool opened = job->opened;
    freeJob(job);
    return opened;
}

void abandonTrackOpening(TrackOpening* job) {
    EnterCriticalSection(&job->lock);
    copyNames(*job);
    bool done = job->done;
    job->abandoned = !done;
    HANDLE thread = job->thread;  // past the lock the worker may free the job
    LeaveCriticalSection(&job->lock);
    if (!done) {
        CloseHandle(thread);  // the job is the worker's from here on
        return;
    }
    releaseThread(*job);
    if (job->opened) closeMediaTracks(job->tracks, soundTrack);
    freeJob(job);
}

#include "video/track_player.h"

namespace {

constexpr LONG streamInfoSize = 140;
constexpr DWORD fetchOverhead = 5;   // added to the measured decode time
constexpr DWORD minimumFetch = 50;   // a fetch and its overhead last at least this long

HRESULT openVideoStream(MediaTrack* track) {
    if (AVIFileGetStream(track->file, &track->stream, streamtypeVIDEO, 0) != 0) return E_FAIL;
    AVIStreamInfoA(track->stream, &track->streamInfo, streamInfoSize);
    track->start = AVIStreamStart(track->stream);
    track->length = AVIStreamLength(track->stream);
    track->end = track->start + track->length;
    // No wanted format: the decompressor's default output.
    track->frameDecoder = AVIStreamGetFrameOpen(track->stream, nullptr);
    if (track->frameDecoder) track->drawDib = DrawDibOpen();
    track->current = track->start;
    return S_OK;
}

}  // namespace

HRESULT openTrack(MediaTrack* track) {
    AVIFileInit();
    HRESULT result = AVIFileOpenA(&track->file, track->playPath, OF_READ, nullptr);
    if (result != 0) return result;
    return openVideoStream(track);
}

BITMAPINFOHEADER* fetchFrame(MediaTrack* track) {
    DWORD startTime = timeGetTime();
    AVIStreamInfoA(track->stream, &track->streamInfo, streamInfoSize);
    if (!track->frameDecoder) return nullptr;

    BITMAPINFOHEADER* frame = nullptr;
    if (track->current >= AVIStreamStart(track->stream))
        frame = static_cast<BITMAPINFOHEADER*>(AVIStreamGetFrame(track->frameDecoder, track->current));

    // Pace the frame loop: a fetch lasts at least 45 ms; a slower decode adds no wait.
    DWORD elapsed = (timeGetTime() - startTime) + fetchOverhead;
    track->lastFetchTime = elapsed;
    if (elapsed < minimumFetch) Sleep(minimumFetch - elapsed);
    return frame;
}

void drawFrame(HDC dc, const RECT* destination, BITMAPINFOHEADER* packedDib, MediaTrack* track) {
    if (!packedDib) return;
    DrawDibDraw(track->drawDib, dc, destination->left, destination->top, destination->right - destination->left,
                destination->bottom - destination->top, packedDib, nullptr, 0, 0, -1, -1, 0);
}

void closeTrack(MediaTrack* track) {
    if (track->frameDecoder) {
        AVIStreamGetFrameClose(track->frameDecoder);
        track->frameDecoder = nullptr;
    }
    if (track->drawDib) {
        DrawDibClose(track->drawDib);
        track->drawDib = nullptr;
    }
    if (track->stream) {
        AVIStreamRelease(track->stream);
        track->stream = nullptr;
    }
    if (track->file) {
        AVIFileRelease(track->file);
        track->file = nullptr;
    }
    AVIFileExit();  // one per close, as each open made one AVIFileInit
}

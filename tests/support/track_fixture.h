// A sim machine with a media file placed on its drive and the track record
// that the session would hand the player.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "media/avi_library.h"
#include "media/installed_codecs.h"
#include "media/media_timing.h"
#include "sim/sim_machine.h"
#include "shell/media_track.h"

namespace video_test {

class TrackTest : public ::testing::Test {
protected:
    // Makes the fixture (see tests/support/media_fixtures.h), copies it onto
    // the drive as C:\media\<name> and points the track's playPath at it.
    void placeMedia(MediaTrack& track, const std::string& fixtureArgs, const std::string& name);
    // Points playPath at a file that is not there.
    void pointAtMissingFile(MediaTrack& track);

    platform::MediaTiming& timing() { return platform::machine().service<platform::MediaTiming>(); }
    platform::InstalledCodecs& codecs() { return platform::machine().service<platform::InstalledCodecs>(); }

    // Nothing of the AVIFile layer is left open (the init count included).
    void expectNothingOpen();

    platform::sim::SimMachine sim;
};

// The number a numbered fixture's frame shows; -1 when unreadable.
int frameNumberOf(const BITMAPINFOHEADER* packedDib);

}  // namespace video_test

// The shipped media pair: the aurora video and the ambient sound track.
#include <filesystem>

#include "mediagen/ambient_sound.h"
#include "mediagen/aurora_video.h"
#include "mediagen/avi_writer.h"
#include "mediagen/kinds.h"
#include "mediagen/video_encoder.h"

namespace mediagen {

namespace {

constexpr int framesPerSecond = 22;
constexpr int videoSeconds = 15;
constexpr double soundSeconds = 20.0;

bool writeDemoVideo(const std::string& path) {
    VideoSettings settings;
    settings.width = 800;
    settings.height = 600;
    settings.fps = framesPerSecond;
    settings.bitRate = 3000000;
    settings.gop = 2 * framesPerSecond;
    VideoEncoder encoder;
    if (!encoder.open(settings)) return false;
    const int frames = framesPerSecond * videoSeconds;
    AuroraPainter painter(settings.width, settings.height, frames);
    std::vector<EncodedPacket> packets;
    for (int i = 0; i < frames; ++i) {
        painter.paint(i, encoder.picture());
        if (!encoder.encode(false, packets)) return false;
    }
    if (!encoder.encode(true, packets)) return false;
    return writeSingleStreamAvi(path, encoder.context(), fourCC("DIVX"), packets);
}

}  // namespace

bool writeDemo(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    SoundTrack sound;
    // 16-bit PCM, not MP3: the sound track restarts its decoder at every
    // loop, and an MP3 decoder starts from silence whatever the stream
    // holds, priming or not: its synthesis filters swell in over 6 ms, so
    // the best MP3 loop still breathes 4.6 ms below -60 dBFS at the seam.
    // PCM plays the loop's last sample and then its first.
    sound.codec = AudioCodec::Pcm;
    sound.sampleRate = 44100;
    sound.seconds = soundSeconds;
    return writeDemoVideo(folder + "/screen0.dat") && writeSoundTrack(folder + "/screen1.dat", sound) &&
           writeMenuPictures(folder);
}

}  // namespace mediagen

// What the generator makes. Each returns true when the file (or folder) was
// written; options have been checked by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mediagen/audio_encoder.h"

namespace mediagen {

struct NumberedVideo {
    int frames = 25;
    int width = 320;
    int height = 240;
    int fps = 25;
    int gop = 12;
    bool bFrames = false;
    bool packed = false;  // DivX-style packed B-frames (implies bFrames)
    std::string tag = "DIVX";  // "MJPG" codes MJPEG; anything else MPEG-4 under that code
};

struct SoundTrack {
    AudioCodec codec = AudioCodec::Mp3;
    int sampleRate = 44100;
    int channels = 2;
    double seconds = 2.0;
    bool empty = false;  // the stream is declared but carries no data
};

bool writeNumberedVideo(const std::string& path, const NumberedVideo& video);
bool writeSoundTrack(const std::string& path, const SoundTrack& sound);
// FFmpeg's decode of source's first sound stream, as raw 16-bit stereo PCM
// at `rate`.
bool writeDecodedSound(const std::string& path, const std::string& source, int rate);
// The shipped pair: screen0.dat (video) and screen1.dat (sound) in folder,
// with the menu's pictures.
bool writeDemo(const std::string& folder);
// The menu's pictures, one TGA under each name of the menu layout table
// (the logo as l_0000.dat).
bool writeMenuPictures(const std::string& folder);
// The names writeMenuPictures writes, the logo last.
const std::vector<std::string>& menuPictureNames();

// Four-character code of a 4-character text, first character lowest.
uint32_t fourCC(const std::string& text);

}  // namespace mediagen

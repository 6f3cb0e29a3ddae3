// mireval-mediagen: writes the screen saver's demo media and the small test
// fixtures, deterministically (the same bytes on every run), so that no
// binary media need to be kept in the tree.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "mediagen/frame_pattern.h"
#include "mediagen/kinds.h"
#include "mediagen/options.h"

namespace {

using mediagen::Options;

// Goes to stderr and only prints: main chooses the exit code, 2 in both places that call this.
void printUsage() {
    // The adjacent literals join into one format string with no arguments after it, so a percent
    // sign added to this text has to be written as two.
    std::fprintf(stderr,
                 "usage:\n"
                 "  mireval-mediagen demo DIR\n"
                 "      DIR/screen0.dat: 800x600 MPEG-4 video (\"DIVX\"), 15 s loop at 22 fps\n"
                 "      DIR/screen1.dat: ambient 16-bit PCM sound track, 44100 Hz stereo, 20 s loop\n"
                 "      and the menu's pictures, as menu writes them\n"
                 "  mireval-mediagen menu DIR\n"
                 "      the menu's 32-bit TGA pictures (base.dat ... regul2.dat, l_0000.dat)\n"
                 "  mireval-mediagen numbered OUT.avi [--frames N] [--size WxH] [--fps F] [--gop G]\n"
                 "                   [--bframes] [--packed] [--tag DIVX|XVID|DX50|FMP4|divx|MJPG|none|....]\n"
                 "      frames that show their own number; MJPG codes MJPEG, any other tag MPEG-4\n"
                 "  mireval-mediagen audio OUT.avi [--codec mp3|mp2|adpcm|msadpcm|gsm|alaw|mulaw|float|pcm|pcm8]\n"
                 "                   [--rate 22050|44100|11025|8000] [--channels 1|2]\n"
                 "                   [--seconds S] [--empty]\n"
                 "  mireval-mediagen pcm OUT.raw --from SOUND.avi [--rate 44100]\n"
                 "      FFmpeg's decode of the sound stream, raw 16-bit stereo\n"
                 "  mireval-mediagen novideo OUT.avi\n"
                 "      an AVI with a sound stream only\n"
                 "  mireval-mediagen kit DIR [--frames N] [--seconds S]\n"
                 "      DIR/screen0.dat: numbered 800x600 \"DIVX\" video, DIR/screen1.dat: MP3 sound,\n"
                 "      and the menu's pictures\n");
}

// Lays the options over the defaults already in video, stopping at the first bad one. On false,
// video may be half filled, and run drops it.
bool numberedFromOptions(const Options& options, mediagen::NumberedVideo& video) {
    // video.frames is both fallback and destination. The fallback is passed by value, so it is
    // copied before the result is stored, and the struct's 25 stays the one place for the default.
    if (!options.number("--frames", video.frames, 1, mediagen::patternMaxNumber + 1, video.frames)) return false;
    if (!options.size("--size", video.width, video.height, video.width, video.height)) return false;
    if (!options.number("--fps", video.fps, 2, 60, video.fps)) return false;
    if (!options.number("--gop", video.gop, 1, 600, video.gop)) return false;
    // --packed alone turns both flags on, so a packed video without B-frames cannot be asked for.
    video.bFrames = options.has("--bframes") || options.has("--packed");
    video.packed = options.has("--packed");
    video.tag = options.text("--tag", video.tag);
    // The tag is stored as a four-character code, so the length is checked but not the letters:
    // "none" passes, "MPEG4" with its five does not.
    if (video.tag.size() != 4) {
        std::fprintf(stderr, "mireval-mediagen: --tag wants four characters\n");
        return false;
    }
    // Tested after bFrames is worked out, so MJPG with --packed is refused as well as MJPG with
    // --bframes.
    if (video.tag == "MJPG" && video.bFrames) {
        std::fprintf(stderr, "mireval-mediagen: MJPG has no B-frames\n");
        return false;
    }
    return true;
}

// Works as numberedFromOptions does, but for sound. The codec name is translated first, with "mp3"
// standing in when --codec is not given.
bool soundFromOptions(const Options& options, mediagen::SoundTrack& sound) {
    if (!mediagen::parseAudioCodec(options.text("--codec", "mp3"), sound.codec)) {
        std::fprintf(stderr, "mireval-mediagen: --codec wants mp3, mp2, adpcm, msadpcm, gsm, alaw, mulaw, float, "
                             "pcm or pcm8\n");
        return false;
    }
    if (!options.number("--rate", sound.sampleRate, 8000, 48000, sound.sampleRate)) return false;
    if (!options.number("--channels", 2, 1, 2, sound.channels)) return false;
    // Options::number fills an int while the track length is a double, so the value goes through a
    // local. Whole seconds from 1 to 600 are accepted; "1.5" is refused.
    int seconds = 0;
    if (!options.number("--seconds", 2, 1, 600, seconds)) return false;
    sound.seconds = seconds;
    sound.empty = options.has("--empty");
    return true;
}

// Runs one kind; 0 written, 1 failed, 2 bad arguments.
int run(const std::string& kind, const std::string& out, const std::vector<std::string>& rest) {
    Options options;
    if (kind == "demo") {
        // Empty lists allow no options, so anything after the folder is a usage error.
        if (!options.parse(rest, {}, {})) return 2;
        // A few seconds of work: say what is being made.
        std::printf("mireval-mediagen: making the demo media in %s\n"
                    "  screen0.dat  the video: 800x600 MPEG-4 (DIVX), a 15 s loop at 22 fps\n"
                    "  screen1.dat  the sound track: 16-bit PCM, 44100 Hz stereo, a 20 s loop\n"
                    "  and the menu's %zu pictures with the logo (TGA)\n",
                    out.c_str(), mediagen::menuPictureNames().size());
        // Standard output may be buffered; the flush brings the message out before the long work
        // begins.
        std::fflush(stdout);
        if (!mediagen::writeDemo(out)) return 1;
        std::printf("mireval-mediagen: done\n");
        return 0;
    }
    if (kind == "menu") {
        if (!options.parse(rest, {}, {})) return 2;
        std::error_code error;
        // The error_code form reports failure without throwing. The code is not looked at here: a
        // folder that could not be made shows up as a failed write below, giving 1.
        std::filesystem::create_directories(out, error);
        return mediagen::writeMenuPictures(out) ? 0 : 1;
    }
    if (kind == "numbered") {
        mediagen::NumberedVideo video;
        // parse has to run first, because numberedFromOptions reads what it stored; the || skips
        // the second call when parsing fails.
        if (!options.parse(rest, {"--frames", "--size", "--fps", "--gop", "--tag"}, {"--bframes", "--packed"}) ||
            !numberedFromOptions(options, video))
            return 2;
        return mediagen::writeNumberedVideo(out, video) ? 0 : 1;
    }
    if (kind == "audio") {
        mediagen::SoundTrack sound;
        if (!options.parse(rest, {"--codec", "--rate", "--channels", "--seconds"}, {"--empty"}) ||
            !soundFromOptions(options, sound))
            return 2;
        return mediagen::writeSoundTrack(out, sound) ? 0 : 1;
    }
    if (kind == "pcm") {
        int rate = 0;
        // --from has no usable default, so its absence counts as bad arguments, while --rate falls
        // back to 44100.
        if (!options.parse(rest, {"--from", "--rate"}, {}) || !options.has("--from") ||
            !options.number("--rate", 44100, 8000, 48000, rate))
            return 2;
        return mediagen::writeDecodedSound(out, options.text("--from", ""), rate) ? 0 : 1;
    }
    if (kind == "novideo") {
        if (!options.parse(rest, {}, {})) return 2;
        // A fixed fixture: one second of PCM at 22050 Hz, with two channels from the struct's
        // default, so 22050 x 2 = 44100 samples.
        mediagen::SoundTrack sound;
        sound.codec = mediagen::AudioCodec::Pcm;
        sound.sampleRate = 22050;
        sound.seconds = 1;
        return mediagen::writeSoundTrack(out, sound) ? 0 : 1;
    }
    if (kind == "kit") {
        // Only the size differs from the struct's defaults, so the tag stays "DIVX" and the rate
        // 25 fps. Without options the video lasts 25 / 25 = 1 s and the sound 2 s.
        mediagen::NumberedVideo video;
        video.width = 800;
        video.height = 600;
        mediagen::SoundTrack sound;
        int seconds = 0;
        if (!options.parse(rest, {"--frames", "--seconds"}, {}) ||
            !options.number("--frames", video.frames, 1, mediagen::patternMaxNumber + 1, video.frames) ||
            !options.number("--seconds", 2, 1, 600, seconds))
            return 2;
        sound.seconds = seconds;
        std::error_code error;
        std::filesystem::create_directories(out, error);
        // The && chain stops at the first failure, and files written before it stay in the folder.
        return mediagen::writeNumberedVideo(out + "/screen0.dat", video) &&
                       mediagen::writeSoundTrack(out + "/screen1.dat", sound) && mediagen::writeMenuPictures(out)
                   ? 0
                   : 1;
    }
    std::fprintf(stderr, "mireval-mediagen: unknown kind \"%s\"\n", kind.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Both the kind and the output path must be there before argv[2] is read. With exactly three
    // arguments, argv + 3 equals argv + argc and rest is simply empty.
    if (argc < 3) {
        printUsage();
        return 2;
    }
    std::vector<std::string> rest(argv + 3, argv + argc);
    int result = run(argv[1], argv[2], rest);
    // The usage text follows any more specific message already printed for the bad option. A
    // failed write gets just the line below, which names the path as given, a folder for demo,
    // menu and kit.
    if (result == 2) printUsage();
    if (result == 1) std::fprintf(stderr, "mireval-mediagen: could not write %s\n", argv[2]);
    return result;
}

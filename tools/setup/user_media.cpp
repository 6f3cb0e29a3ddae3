#include "user_media.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numeric>

#include "mediagen/kinds.h"
#include "media_input.h"
#include "sound_conversion.h"
#include "video_conversion.h"

namespace setup {

namespace {

namespace fs = std::filesystem;

// Below this share of its declared length, a video has been cut short.
constexpr double cutShare = 0.9;
// Spares short clips: for 0.5 s declared the limit is 0.9 * 0.5 - 0.5, below zero, so none is
// called cut.
constexpr double cutSlackSeconds = 0.5;
// A separate sound file costs about this much of a video's second per second.
constexpr double soundWeight = 0.2;

struct Packet {
    AVPacket* packet = av_packet_alloc();
    ~Packet() { av_packet_free(&packet); }
};

// The video stream's own length where the file knows it: the stream's
// duration, or its DURATION tag (MKV keeps the lengths there, at the file's
// end), else the file's, which a longer sound stretches.
double declaredVideoSeconds(MediaInput& input) {
    const AVStream* stream = input.format()->streams[input.videoStream()];
    if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE) return stream->duration * av_q2d(stream->time_base);
    const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "DURATION", nullptr, 0);
    int hours = 0, minutes = 0;
    double seconds = 0;
    if (tag && std::sscanf(tag->value, "%d:%d:%lf", &hours, &minutes, &seconds) == 3)
        return hours * 3600.0 + minutes * 60.0 + seconds;
    return input.seconds();
}

// Has the demuxer drop the packets of the other streams; -1 matches no stream index.
void keepOnly(MediaInput& input, int a, int b) {
    for (unsigned i = 0; i < input.format()->nb_streams; ++i)
        if (static_cast<int>(i) != a && static_cast<int>(i) != b) input.format()->streams[i]->discard = AVDISCARD_ALL;
}

class Converting {
public:
    Converting(const StopRequest& stop, ProgressLine& progress, double total)
        : stop_(stop), progress_(progress), total_(std::max(total, 0.001)) {}

    // Reads the whole file (or until `enough`), handing each packet to
    // `route`; Stopped on a stop request.
    Made readAll(MediaInput& input, const std::function<bool(const AVPacket*)>& route,
                 const std::function<double()>& secondsDone, double weight, double before,
                 const std::function<bool()>& enough = [] { return false; }) {
        Packet scratch;
        for (;;) {
            if (stop_.requested()) return Made::Stopped;
            if (enough()) return Made::Done;
            const int result = av_read_frame(input.format(), scratch.packet);
            if (result == AVERROR_EOF) return Made::Done;
            // A read error past the start is a file cut short: what was read stands.
            if (result < 0) return Made::Done;
            const bool ok = route(scratch.packet);
            av_packet_unref(scratch.packet);
            if (!ok) return Made::Failed;
            progress_.update((before + weight * secondsDone()) / total_);
        }
    }

private:
    const StopRequest& stop_;
    ProgressLine& progress_;
    double total_;
};

Made failed(const std::string& path, const std::string& why, std::string& error) {
    error = path + ": " + why;
    return Made::Failed;
}

// The files that --video names, in order: a folder stands for the files in
// it, in name order (hidden ones left out).
bool listVideos(const std::vector<std::string>& given, std::vector<std::string>& files, std::string& error) {
    for (const std::string& path : given) {
        std::error_code failure;
        if (!fs::is_directory(path, failure)) {
            files.push_back(path);
            continue;
        }
        std::vector<std::string> inside;
        for (const fs::directory_entry& entry : fs::directory_iterator(path, failure))
            if (entry.is_regular_file(failure) && entry.path().filename().string()[0] != '.')
                inside.push_back(entry.path().string());
        if (inside.empty()) {
            error = path + ": is a folder without any file in it";
            return false;
        }
        std::sort(inside.begin(), inside.end());
        files.insert(files.end(), inside.begin(), inside.end());
    }
    return true;
}

// One video's pictures, and its own sound (or silence) beside them unless
// the loop has a --sound.
Made convertVideo(const std::string& path, double declared, bool separateSound, VideoConversion& pictures,
                  SoundConversion& track, Converting& converting, double before, std::string& error) {
    MediaInput video;
    if (!video.open(path, Needs::Video, error)) return Made::BadInput;
    const bool ownSound = !separateSound && video.audioStream() >= 0;
    keepOnly(video, video.videoStream(), ownSound ? video.audioStream() : -1);
    std::string why;
    if (!pictures.begin(video.format()->streams[video.videoStream()], why)) return failed(path, why, error);
    if (ownSound && !track.decodeFrom(video.format()->streams[video.audioStream()], true, why))
        return failed(path, "its sound: " + why, error);
    // The file's own sound keeps its place beside the pictures: its offset
    // counts from the first picture (a demuxer that has not reached the
    // pictures may guess their start wrong), and once that is known it is
    // released as far as the pictures are converted, or as far as any video
    // that is not refused as cut short lasts. What waits is the sound the
    // file holds ahead of its pictures.
    const double at = pictures.sourceStart();
    const double surelyLasts = std::max(declared * cutShare - cutSlackSeconds, 0.0);
    bool startGiven = false;
    const auto ownSoundUpToPictures = [&] {
        if (!pictures.started()) return true;
        if (!startGiven && !track.startFrom(pictures.origin(), why)) return false;
        startGiven = true;
        return track.release(at + std::max(pictures.secondsDone(), surelyLasts), why);
    };
    const Made read = converting.readAll(
        video,
        [&](const AVPacket* packet) {
            if (packet->stream_index == video.videoStream()) return pictures.add(packet, why);
            if (!ownSound || packet->stream_index != video.audioStream()) return true;
            return track.add(packet, why) && ownSoundUpToPictures();
        },
        [&] { return pictures.secondsDone(); }, 1.0, before);
    if (read == Made::Stopped) return read;
    if (read == Made::Failed || !pictures.end(why) ||
        (ownSound && (!track.add(nullptr, why) || !ownSoundUpToPictures())))
        return failed(path, why, error);
    const double converted = static_cast<double>(pictures.sourceFrames()) / framesPerSecond;
    if (declared > 0 && converted < declared * cutShare - cutSlackSeconds) {
        char text[160];
        std::snprintf(text, sizeof text, "is cut short or damaged: its pictures end at %.1f s of the %.1f s it declares",
                      converted, declared);
        error = path + ": " + text;
        return Made::BadInput;
    }
    if (!separateSound && !track.endAt(at + converted, why)) return failed(path, why, error);
    return Made::Done;
}

// A --sound file's sound, repeated or cut to the track's `seconds`.
Made repeatSound(MediaInput& sound, SoundConversion& track, Converting& converting, double seconds, double before,
                 std::string& why) {
    AVStream* stream = sound.format()->streams[sound.audioStream()];
    if (!track.decodeFrom(stream, false, why)) return Made::Failed;
    const auto full = [&] { return track.secondsDone() >= seconds; };
    for (;;) {
        const double passBegan = track.secondsDone();
        const Made read = converting.readAll(
            sound, [&](const AVPacket* packet) { return track.add(packet, why) && track.release(seconds, why); },
            [&] { return track.secondsDone(); }, soundWeight, before, full);
        if (read != Made::Done) return read;
        if (!track.add(nullptr, why) || !track.release(seconds, why) || !track.wait(why)) return Made::Failed;
        // A pass that gave no sound, or a file that cannot go back, ends
        // the sound: silence fills the rest.
        if (full() || track.secondsDone() <= passBegan ||
            av_seek_frame(sound.format(), sound.audioStream(), stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time,
                          AVSEEK_FLAG_BACKWARD) < 0)
            return Made::Done;
        if (!track.again(why)) return Made::Failed;
    }
}

}  // namespace

bool parseFit(const std::string& text, Fit& fit) {
    if (text == "pad") fit = Fit::Pad;
    else if (text == "crop") fit = Fit::Crop;
    else return false;
    return true;
}

Made makeUserMedia(const UserMedia& media, const std::string& folder, const StopRequest& stop, ProgressLine& progress,
                   std::string& error) {
    av_log_set_level(AV_LOG_QUIET);  // the reasons are said in one line of our own
    // Every file checked before anything is written; each opened again in
    // its turn, so that a long list holds one open at a time.
    std::vector<std::string> files;
    if (!listVideos(media.videos, files, error)) return Made::BadInput;
    std::vector<double> declared;
    for (const std::string& path : files) {
        MediaInput video;
        if (!video.open(path, Needs::Video, error)) return Made::BadInput;
        declared.push_back(declaredVideoSeconds(video));
    }
    MediaInput sound;
    const bool separateSound = !media.sound.empty();
    if (separateSound && !sound.open(media.sound, Needs::Sound, error)) return Made::BadInput;
    if (separateSound) keepOnly(sound, sound.audioStream(), -1);

    VideoConversion pictures;
    SoundConversion track;
    std::string why;
    if (!pictures.open(media.fit, folder + "/screen0.dat", why) || !track.open(folder + "/screen1.dat", why))
        return failed(files.front(), why, error);
    const double videoSeconds = std::accumulate(declared.begin(), declared.end(), 0.0);
    Converting converting(stop, progress, videoSeconds * (separateSound ? 1 + soundWeight : 1));
    progress.update(0);
    double before = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const Made made =
            convertVideo(files[i], declared[i], separateSound, pictures, track, converting, before, error);
        if (made != Made::Done) return made;
        before += declared[i];
    }
    if (!pictures.finish(why)) return failed(files.back(), why, error);
    const double converted = static_cast<double>(pictures.framesWritten()) / framesPerSecond;
    if (separateSound) {
        const Made soundRead = repeatSound(sound, track, converting, converted, videoSeconds, why);
        if (soundRead == Made::Stopped) return soundRead;
        if (soundRead == Made::Failed) return failed(media.sound, why, error);
    }
    if (stop.requested()) return Made::Stopped;
    if (!track.endAt(converted, why) || !track.finish(why))
        return failed(separateSound ? media.sound : files.back(), why, error);
    if (!mediagen::writeMenuPictures(folder)) {
        error = "cannot write the menu pictures into " + folder;
        return Made::Failed;
    }
    return Made::Done;
}

}  // namespace setup

// The sound track of the saver's media: MP3, 44100 Hz stereo, in an AVI of
// its own, exactly as long as the video, so that the two loops stay in
// step (with several videos, each one's sound beside it). Made from streams
// of the user's files (decoded, resampled and
// encoded piece by piece), or silent when there is no sound at all.
//
// The decoded sound waits until it is released: a file's own sound keeps
// its offset from the first picture (silence in front of a late start, a
// start before the picture cut), which is known only once the picture is;
// and sound past the track's length is left out. What waits is the sound
// ahead of the conversion's point, as much as the file interleaves.
//
// The decoding, resampling and encoding run on a thread of their own
// (task_worker.h), beside the pictures': the calls post their work, in
// order, and an error shows at a later call or at a wait.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mediagen/audio_encoder.h"
#include "mediagen/avi_writer.h"
#include "stream_decoder.h"
#include "task_worker.h"

struct SwrContext;

namespace setup {

constexpr int soundRate = 44100;

class SoundConversion {
public:
    SoundConversion();
    ~SoundConversion();
    SoundConversion(const SoundConversion&) = delete;
    SoundConversion& operator=(const SoundConversion&) = delete;

    // Opens the encoder and the output file.
    bool open(const std::string& outPath, std::string& error);
    // A pass of this stream's sound begins where the track is now, with
    // its first sample; or, keepOffset, as far after the time startFrom
    // gives (on the stream's clock, before or after the first sample comes)
    // as its first sample lies, the sound waiting until then. Waits for
    // what was posted before.
    bool decodeFrom(const AVStream* stream, bool keepOffset, std::string& error);
    bool startFrom(double seconds, std::string& error);
    // The same stream again from its start (decodeFrom's stream, seeked
    // back), after the track has been released to its end.
    bool again(std::string& error);
    // One packet of the stream (copied); null drains the decoder.
    bool add(const AVPacket* packet, std::string& error);
    // Encodes the sound placed before `seconds` of the track.
    bool release(double seconds, std::string& error);
    // Brings the track to `seconds`: silence after the sound, what waits
    // past it left out. The next pass begins there.
    bool endAt(double seconds, std::string& error);
    // Until all that was posted is done.
    bool wait(std::string& error);
    // Closes the file.
    bool finish(std::string& error);

    // Seconds of the track encoded so far (as far as the sound's thread is).
    double secondsDone() const { return static_cast<double>(framesDone_.load()) / soundRate; }

private:
    bool openDecoder(const AVStream* stream, bool keepOffset, std::string& error);
    void restart();
    bool decode(const AVPacket* packet, std::string& error);
    bool releaseUpTo(double seconds, std::string& error);
    bool padOrCut(double seconds, std::string& error);
    bool take(const AVFrame* frame, std::string& error);
    bool convert(const uint8_t** input, int frames, std::string& error);
    void place();
    void append(const float* stereo, size_t frames);
    bool encode(const float* stereo, size_t frames, std::string& error);
    bool encodeSilence(int64_t frames, std::string& error);
    bool writePackets(std::string& error);

    // Below, what the sound's thread works on between the waits.
    std::unique_ptr<StreamDecoder> decoder_;
    AVRational timeBase_{1, 1};
    SwrContext* resampler_ = nullptr;
    mediagen::AudioEncoder encoder_;
    mediagen::AviWriter writer_;
    int stream_ = -1;
    double firstTime_ = 0;        // the pass's first sample's time on its stream's clock
    bool sawFirst_ = false;
    bool keepOffset_ = false;     // the pass is placed from startFrom's time
    bool startGiven_ = false;
    double start_ = 0;            // the offsets' zero
    bool placed_ = false;         // the waiting sound's place in the track is known
    int64_t silenceAhead_ = 0;    // frames of silence before the waiting sound
    int64_t dropAhead_ = 0;       // frames of sound still to cut from the pass's start
    std::vector<float> waiting_;  // stereo, decoded and not yet encoded
    std::vector<float> samples_;
    std::vector<mediagen::EncodedPacket> packets_;
    std::atomic<int64_t> framesDone_{0};
    TaskWorker worker_;  // last: its thread ends before the rest goes
};

}  // namespace setup

// The user's videos turned into the saver's: 800 x 600 MPEG-4 part 2 under
// the code "DIVX" at 22 frames a second, so that the saver, which shows
// about 22 a second whatever the file declares, plays it at its own speed.
// Several sources follow one another in one video, each fitted on its own.
//
// Each picture is first made what a player shows (picture_filter.h).
//
// Rate: output frame n of a source shows its picture that is on screen at
// n / 22 s after its first one (pictures repeated or left out as needed);
// a source lasts as long as it does, to the end of its last picture.
// A picture's time is its stamp, taken as on the source's frame grid when
// it lies within one tick of the time base of it (the container rounded it).
// Decoded pictures are taken one at a time: memory does not grow with the
// video's length. The decoding (on the decoder's frame threads), filtering
// and scaling (on slice threads) feed the encoding, which runs on a thread
// of its own (task_worker.h) a few pictures behind.
#pragma once

#include <memory>
#include <string>

#include "mediagen/avi_writer.h"
#include "mediagen/video_encoder.h"
#include "picture_filter.h"
#include "picture_fit.h"
#include "stream_decoder.h"
#include "task_worker.h"

struct SwsContext;

namespace setup {

constexpr int framesPerSecond = 22;
constexpr int videoBitRate = 3000000;  // as the demo's video

class VideoConversion {
public:
    VideoConversion();
    ~VideoConversion();
    VideoConversion(const VideoConversion&) = delete;
    VideoConversion& operator=(const VideoConversion&) = delete;
    // Opens the encoder and the output file.
    bool open(Fit fit, const std::string& outPath, std::string& error);
    // Begins the next source: its frames follow those written.
    bool begin(const AVStream* stream, std::string& error);
    // One packet of the source's stream; null drains the decoder.
    bool add(const AVPacket* packet, std::string& error);
    // Writes the source's frames up to the end of its last picture.
    bool end(std::string& error);
    // Closes the file, once the encoder's thread has written every frame.
    bool finish(std::string& error);

    // Seconds of the source converted so far.
    double secondsDone() const { return lastTime_ < 0 ? 0 : lastTime_ - origin_; }
    // Where the source begins in the output, and its frames written.
    double sourceStart() const { return static_cast<double>(sourceSlot_) / framesPerSecond; }
    int64_t sourceFrames() const { return slots_ - sourceSlot_; }
    int64_t framesWritten() const { return slots_; }
    // The source's first picture's time on its file's clock, once there is one.
    bool started() const { return lastTime_ >= 0; }
    double origin() const { return origin_; }

private:
    bool take(AVFrame* frame, std::string& error);
    bool writeSlotsBefore(double seconds, std::string& error);
    bool scaleHeld(std::string& error);
    bool scaler(int width, int height, AVPixelFormat format, int targetWidth, int targetHeight);
    bool encode(const AVFrame& scaled, std::string& error);
    bool writePackets(std::string& error);

    std::unique_ptr<StreamDecoder> decoder_;
    std::unique_ptr<PictureFilter> filter_;
    // The encoder's thread's, between open and finish's wait.
    mediagen::VideoEncoder encoder_;
    mediagen::AviWriter writer_;
    int stream_ = -1;
    std::vector<mediagen::EncodedPacket> packets_;
    SwsContext* scaler_ = nullptr;
    struct ScalerShape {
        int width = 0, height = 0, format = -1, targetWidth = 0, targetHeight = 0;
        bool operator==(const ScalerShape&) const = default;
    } scalerShape_;
    Fit fit_ = Fit::Pad;
    AVRational timeBase_{1, 1};
    double step_ = 0;          // a source picture's duration, seconds
    double gridStep_ = 0;      // the source's base rate's step, on which its pictures' times lie
    AVFrame* held_ = nullptr;  // the source picture now on screen
    bool heldScaled_ = false;
    double origin_ = 0;        // the source's first picture's time
    double lastTime_ = -1;     // the held picture's time
    int64_t slots_ = 0;        // output frames written
    int64_t sourceSlot_ = 0;   // the source's first output frame
    std::shared_ptr<AVFrame> scaled_;  // the held picture, scaled and placed
    TaskWorker encoding_;  // last: its thread ends before the rest goes
};

}  // namespace setup

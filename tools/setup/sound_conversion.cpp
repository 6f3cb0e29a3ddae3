/*
 * Places decoded sound on a 44100 Hz stereo track by its timestamps and encodes it as MP3 into an
 * AVI file. A packet passes through decode, take, convert and append into waiting_; releaseUpTo
 * moves the sound on from there to the encoder and the writer. The encoder's framesIn() is the
 * track's position across passes, and each release counts from it. startFrom, add, release and
 * endAt post their work to worker_, while decodeFrom, again and finish wait for it and then work
 * on the caller's thread. open comes first and finish last; between them a pass starts with
 * decodeFrom or again and is drained with a null packet.
 */
#include "sound_conversion.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libswresample/swresample.h>
}

namespace setup {

namespace {

constexpr size_t silencePiece = 4096;  // stereo frames per piece of silence
// Packets and steps that may wait for the sound's thread: a few seconds of sound.
constexpr size_t queuedTasks = 256;

}  // namespace

SoundConversion::SoundConversion() : worker_(queuedTasks) {}

SoundConversion::~SoundConversion() {
    // Posted tasks use the resampler, and worker_ is destroyed only after this body, so they must
    // be done before the resampler is freed. An error has nobody left to go to.
    std::string ignored;
    worker_.wait(ignored);
    swr_free(&resampler_);
}

bool SoundConversion::decodeFrom(const AVStream* stream, bool keepOffset, std::string& error) {
    return worker_.wait(error) && openDecoder(stream, keepOffset, error);
}

bool SoundConversion::again(std::string& error) {
    if (!worker_.wait(error)) return false;
    restart();
    return true;
}

bool SoundConversion::startFrom(double seconds, std::string& error) {
    // Posted rather than set here, because the tasks read start_ and startGiven_ on the worker's
    // thread.
    return worker_.post(
        [this, seconds](std::string&) {
            start_ = seconds;
            startGiven_ = true;
            return true;
        },
        error);
}

bool SoundConversion::add(const AVPacket* packet, std::string& error) {
    std::shared_ptr<AVPacket> copy;
    if (packet) {
        // The clone holds its own reference to the data, so the caller may unref its packet at
        // once. A shared_ptr owns it because std::function needs a copyable task.
        copy.reset(av_packet_clone(packet), [](AVPacket* p) { av_packet_free(&p); });
        if (!copy) {
            error = "out of memory";
            return false;
        }
    }
    return worker_.post([this, copy](std::string& failure) { return decode(copy.get(), failure); }, error);
}

bool SoundConversion::release(double seconds, std::string& error) {
    return worker_.post([this, seconds](std::string& failure) { return releaseUpTo(seconds, failure); }, error);
}

bool SoundConversion::endAt(double seconds, std::string& error) {
    return worker_.post([this, seconds](std::string& failure) { return padOrCut(seconds, failure); }, error);
}

bool SoundConversion::wait(std::string& error) { return worker_.wait(error); }

bool SoundConversion::open(const std::string& outPath, std::string& error) {
    if (!encoder_.open(mediagen::AudioCodec::Mp3, soundRate, 2)) {
        error = "cannot open the MP3 encoder (libmp3lame)";
        return false;
    }
    if (!writer_.open(outPath) || (stream_ = writer_.addStream(encoder_.context(), 0)) < 0 || !writer_.start()) {
        error = "cannot write " + outPath;
        return false;
    }
    return true;
}

bool SoundConversion::openDecoder(const AVStream* stream, bool keepOffset, std::string& error) {
    timeBase_ = stream->time_base;
    keepOffset_ = keepOffset;
    startGiven_ = false;
    // The next stream may have another format or rate; take makes a new resampler from its first
    // frame.
    swr_free(&resampler_);
    decoder_ = std::make_unique<StreamDecoder>();
    restart();
    return decoder_->open(stream, 1, error);
}

void SoundConversion::restart() {
    // A decoder that was drained takes no more packets until it is flushed.
    if (decoder_->context()) avcodec_flush_buffers(decoder_->context());
    waiting_.clear();
    silenceAhead_ = 0;
    sawFirst_ = placed_ = false;
    dropAhead_ = 0;
}

bool SoundConversion::decode(const AVPacket* packet, std::string& error) {
    bool ok = true;
    const bool decoded = decoder_->decode(packet, [&](AVFrame* frame) { return ok = take(frame, error); });
    if (!decoded && ok) error = "the sound cannot be decoded";
    // The resampler's delay, flushed.
    return decoded && (packet || !resampler_ || convert(nullptr, 0, error));
}

bool SoundConversion::take(const AVFrame* frame, std::string& error) {
    if (!sawFirst_) {
        sawFirst_ = true;
        const int64_t stamp = frame->best_effort_timestamp;
        firstTime_ = stamp == AV_NOPTS_VALUE ? start_ : stamp * av_q2d(timeBase_);
        // Without an offset to keep, zero is the first sample itself, so place neither adds
        // silence nor cuts.
        if (!keepOffset_) start_ = firstTime_;
    }
    if (!resampler_) {
        AVChannelLayout stereo{};
        av_channel_layout_default(&stereo, 2);
        // A frame that gives only a channel count gets the usual layout for that count. The layout
        // may own memory, hence the uninit once the resampler has its own copy.
        AVChannelLayout source{};
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&source, frame->ch_layout.nb_channels);
        else av_channel_layout_copy(&source, &frame->ch_layout);
        const bool made = swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_FLT, soundRate, &source,
                                              static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                              nullptr) >= 0 &&
                          swr_init(resampler_) >= 0;
        av_channel_layout_uninit(&source);
        if (!made) {
            error = "cannot resample the sound to 44100 Hz stereo";
            return false;
        }
    }
    return convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples, error);
}

bool SoundConversion::convert(const uint8_t** input, int frames, std::string& error) {
    const int room = swr_get_out_samples(resampler_, frames);
    samples_.resize(2 * static_cast<size_t>(std::max(room, 0)));
    uint8_t* target = reinterpret_cast<uint8_t*>(samples_.data());
    const int made = swr_convert(resampler_, &target, room, input, frames);
    if (made < 0) {
        error = "cannot resample the sound";
        return false;
    }
    append(samples_.data(), static_cast<size_t>(made));
    return true;
}

void SoundConversion::append(const float* stereo, size_t frames) {
    // Until the pass can be placed, its sound gathers uncut. place runs ahead of the insert, so a
    // cut longer than what waits carries over into this piece through dropAhead_.
    if (!placed_ && sawFirst_ && (!keepOffset_ || startGiven_)) place();
    const size_t cut = std::min(frames, static_cast<size_t>(dropAhead_));
    dropAhead_ -= static_cast<int64_t>(cut);
    waiting_.insert(waiting_.end(), stereo + 2 * cut, stereo + 2 * frames);
}

// The pass's first sample goes as far after the offsets' zero as its time
// says: silence in front, or its beginning cut. All that waits is the pass's.
void SoundConversion::place() {
    placed_ = true;
    // A first sample at 0.5 s against a start of 0 gives 22050 frames of silence. One at -0.1 s
    // gives -4410: with 1000 frames waiting, all are cut and 3410 stay in dropAhead_.
    const auto offset = static_cast<int64_t>(std::llround((firstTime_ - start_) * soundRate));
    if (offset >= 0) {
        silenceAhead_ = offset;
        return;
    }
    const int64_t cut = std::min(-offset, static_cast<int64_t>(waiting_.size() / 2));
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(2 * cut));
    dropAhead_ = -offset - cut;
}

bool SoundConversion::releaseUpTo(double seconds, std::string& error) {
    if (!placed_ && sawFirst_ && (!keepOffset_ || startGiven_)) place();
    if (!placed_ && sawFirst_) return true;
    // At 2 s with 80000 frames encoded, room is 88200 - 80000 = 8200; with 5000 frames of silence
    // ahead, 3200 are left for sound. A time already passed gives room below zero, and nothing is
    // encoded.
    auto room = static_cast<int64_t>(std::llround(seconds * soundRate)) - encoder_.framesIn();
    const int64_t quiet = std::clamp<int64_t>(silenceAhead_, 0, std::max<int64_t>(room, 0));
    if (!encodeSilence(quiet, error)) return false;
    silenceAhead_ -= quiet;
    room -= quiet;
    if (silenceAhead_ > 0 || room <= 0) return true;
    const size_t frames = std::min(static_cast<size_t>(room), waiting_.size() / 2);
    if (!encode(waiting_.data(), frames, error)) return false;
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(2 * frames));
    return true;
}

bool SoundConversion::padOrCut(double seconds, std::string& error) {
    // releaseUpTo skips unplaced sound, so a pass still waiting for startFrom is placed with the
    // start_ it has; otherwise its sound would be cleared below without being encoded.
    if (!placed_) place();
    const int64_t length = std::llround(seconds * soundRate);
    // Silence fills only what the sound left short; a count of zero or less encodes nothing.
    if (!releaseUpTo(seconds, error) || !encodeSilence(length - encoder_.framesIn(), error)) return false;
    waiting_.clear();
    silenceAhead_ = dropAhead_ = 0;
    return true;
}

bool SoundConversion::finish(std::string& error) {
    if (!worker_.wait(error)) return false;
    // A track without any sound still gets one silent frame, so that the encoder is not finished
    // without input.
    if (encoder_.framesIn() == 0 && !encodeSilence(1, error)) return false;
    if (!encoder_.finish(packets_) || !writePackets(error) || !writer_.finish()) {
        if (error.empty()) error = "cannot finish the converted sound";
        return false;
    }
    return true;
}

bool SoundConversion::encodeSilence(int64_t frames, std::string& error) {
    const std::vector<float> quiet(2 * silencePiece, 0.0f);
    for (int64_t left = frames; left > 0;) {
        const size_t piece = std::min(static_cast<size_t>(left), silencePiece);
        if (!encode(quiet.data(), piece, error)) return false;
        left -= static_cast<int64_t>(piece);
    }
    return true;
}

bool SoundConversion::encode(const float* stereo, size_t frames, std::string& error) {
    if (frames == 0) return true;
    if (!encoder_.encode(stereo, frames, packets_)) {
        error = "the MP3 encoder failed";
        return false;
    }
    // An atomic copy for secondsDone, which the owner may call while the worker's thread is
    // encoding.
    framesDone_ = encoder_.framesIn();
    return writePackets(error);
}

bool SoundConversion::writePackets(std::string& error) {
    for (const mediagen::EncodedPacket& packet : packets_)
        if (!writer_.write(stream_, packet)) {
            error = "cannot write the converted sound (is the disk full?)";
            return false;
        }
    packets_.clear();
    return true;
}

}  // namespace setup

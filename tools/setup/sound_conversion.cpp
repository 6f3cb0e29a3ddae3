/*
 * Turns sound into an MP3 track in a file of its own. After open(), either decodeFrom() and then
 * add() for each packet, ending with a null one, or addSilence() supplies the samples; finish()
 * comes last. Both ways meet in encode(), which passes stereo floats to the encoder and has
 * writePackets() empty packets_ into the file. samples_ is scratch space, reused for each
 * resampled frame.
 */
#include "sound_conversion.h"

extern "C" {
#include <libswresample/swresample.h>
}

namespace setup {

namespace {

constexpr size_t silencePiece = 4096;  // stereo frames per piece of a silent track

}  // namespace

SoundConversion::~SoundConversion() { swr_free(&resampler_); }

bool SoundConversion::open(const std::string& outPath, std::string& error) {
    if (!encoder_.open(mediagen::AudioCodec::Mp3, soundRate, 2)) {
        error = "cannot open the MP3 encoder (libmp3lame)";
        return false;
    }
    // The encoder is opened first because the new stream is described by its context.
    if (!writer_.open(outPath) || (stream_ = writer_.addStream(encoder_.context(), 0)) < 0 || !writer_.start()) {
        error = "cannot write " + outPath;
        return false;
    }
    return true;
}

bool SoundConversion::decodeFrom(const AVStream* stream, std::string& error) {
    return decoder_.open(stream, 1, error);
}

// ok keeps what take() returned, so that a failure there keeps its own message and only a fault of
// the decoder gets the general one.
bool SoundConversion::add(const AVPacket* packet, std::string& error) {
    bool ok = true;
    const bool decoded = decoder_.decode(packet, [&](AVFrame* frame) { return ok = take(frame, error); });
    if (!decoded && ok) error = "the sound cannot be decoded";
    // With a null packet the decoder is drained first, and only then are the samples held back by
    // the resampler fetched. Without a single decoded frame there is no resampler and nothing to
    // flush.
    if (decoded && !packet && resampler_) {
        // The resampler's delay, flushed.
        const int room = swr_get_out_samples(resampler_, 0);
        samples_.resize(2 * static_cast<size_t>(std::max(room, 0)));
        uint8_t* target = reinterpret_cast<uint8_t*>(samples_.data());
        const int made = swr_convert(resampler_, &target, room, nullptr, 0);
        return made >= 0 && encode(samples_.data(), static_cast<size_t>(made), error);
    }
    return decoded;
}

bool SoundConversion::take(const AVFrame* frame, std::string& error) {
    // Made at the first frame, since the real sample format, rate and layout are taken from
    // decoded data.
    if (!resampler_) {
        AVChannelLayout stereo{};
        av_channel_layout_default(&stereo, 2);
        AVChannelLayout source{};
        // Some files give only a channel count; the usual layout for that count is assumed, such
        // as left and right for 2.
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
    // An upper bound, not the exact count: 1152 frames at 48000 Hz make about 1058 at 44100 Hz.
    // The buffer holds two floats for each, and only the frames really made are encoded.
    const int room = swr_get_out_samples(resampler_, frame->nb_samples);
    samples_.resize(2 * static_cast<size_t>(std::max(room, 0)));
    uint8_t* target = reinterpret_cast<uint8_t*>(samples_.data());
    const int made = swr_convert(resampler_, &target, room, const_cast<const uint8_t**>(frame->extended_data),
                                 frame->nb_samples);
    if (made < 0) {
        error = "cannot resample the sound";
        return false;
    }
    return encode(samples_.data(), static_cast<size_t>(made), error);
}

bool SoundConversion::addSilence(double seconds, std::string& error) {
    const std::vector<float> quiet(2 * silencePiece, 0.0f);
    // Rounded to whole frames: 0.1 s is 4410, sent as 4096 and then 314.
    for (auto left = static_cast<size_t>(seconds * soundRate + 0.5); left > 0;) {
        const size_t piece = std::min(left, silencePiece);
        if (!encode(quiet.data(), piece, error)) return false;
        left -= piece;
    }
    return true;
}

bool SoundConversion::encode(const float* stereo, size_t frames, std::string& error) {
    if (!encoder_.encode(stereo, frames, packets_)) {
        error = "the MP3 encoder failed";
        return false;
    }
    return writePackets(error);
}

bool SoundConversion::writePackets(std::string& error) {
    for (const mediagen::EncodedPacket& packet : packets_)
        if (!writer_.write(stream_, packet)) {
            error = "cannot write the converted sound (is the disk full?)";
            return false;
        }
    // Emptied once written, so the next encode starts with no old packets.
    packets_.clear();
    return true;
}

bool SoundConversion::finish(std::string& error) {
    // A track without any samples, for instance when nothing could be decoded from the stream,
    // gets one second of silence.
    if (encoder_.framesIn() == 0 && !addSilence(1.0, error)) return false;
    // The encoder's last packets must reach the file before the writer closes it. writePackets()
    // sets its own message; the other two leave error empty for the general one.
    if (!encoder_.finish(packets_) || !writePackets(error) || !writer_.finish()) {
        if (error.empty()) error = "cannot finish the converted sound";
        return false;
    }
    return true;
}

}  // namespace setup

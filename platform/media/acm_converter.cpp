/*
 * Turns coded audio into PCM across calls that may stop wherever the caller's buffers end. convert
 * passes source bytes to takeFrames or takeBlocks, and these go through decodePacket,
 * receiveFrames and resampleFrame, which append PCM to pending_; emit then copies it to the
 * destination. New source is taken only when pending_ is empty, so output can never overtake bytes
 * still waiting. open must have succeeded before convert is called. flush drains the stages at the
 * end and sets drained_, after which reset has to run before more source is decoded.
 */
#include "media/acm_converter.h"

#include <algorithm>
#include <cstring>

#include "media/ffmpeg.h"
#include "win/msacm.h"

namespace platform::detail {

namespace {

// PCM-like codings are taken this many frames at a time; other block codings
// one block at a time, as their decoders expect.
constexpr uint32_t pcmFramesPerPacket = 1024;
// Bytes handed to the MPEG parser at a time.
constexpr uint32_t parserStep = 4096;
// Room for the resampler's filter delay, in source frames.
constexpr uint64_t resamplerDelayFrames = 64;

// Both formats are interleaved, which is why swr_convert below gets a single output pointer. Any
// depth other than 8 is treated as 16 bits.
AVSampleFormat destinationFormat(const WAVEFORMATEX& pcm) {
    return pcm.wBitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
}

}  // namespace

// Also runs after an open that stopped half way, so each member may still be null. The extradata
// allocated in open is freed together with the decoder context.
AcmConverter::~AcmConverter() {
    swr_free(&resampler_);
    if (parser_) av_parser_close(parser_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&decoder_);
}

// On failure, what was already allocated stays in the members for the destructor. The resampler is
// left to resampleFrame, because the decoder's output format is taken from the decoded frames.
bool AcmConverter::open(const SourceCoding& source, const WAVEFORMATEX& destination) {
    source_ = source;
    destination_ = destination;
    const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(source.codecId));
    if (!codec) return false;
    decoder_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!decoder_ || !packet_ || !frame_) return false;
    decoder_->sample_rate = static_cast<int>(source.rate);
    av_channel_layout_default(&decoder_->ch_layout, source.channels);
    decoder_->block_align = source.framed ? 0 : static_cast<int>(source.blockAlign);
    decoder_->bits_per_coded_sample = source.bitsPerSample;
    decoder_->bit_rate = static_cast<int64_t>(source.bytesPerSecond) * 8;
    // Frame threading would hold back further frames, while mostFramesFrom allows for only one
    // inside the decoder.
    decoder_->thread_count = 1;
    if (!source.extra.empty()) {
        // The context frees this buffer itself, so it must come from FFmpeg's allocator. The
        // zeroed padding is needed because decoders may read past the end of the data.
        decoder_->extradata = static_cast<uint8_t*>(av_mallocz(source.extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!decoder_->extradata) return false;
        std::memcpy(decoder_->extradata, source.extra.data(), source.extra.size());
        decoder_->extradata_size = static_cast<int>(source.extra.size());
    }
    if (avcodec_open2(decoder_, codec, nullptr) < 0) return false;
    if (source.framed) {
        parser_ = av_parser_init(source.codecId);
        if (!parser_) return false;
    }
    return true;
}

// Forgets all input state but keeps pending_, so PCM converted before a START is still handed out
// by the emit that follows in convert.
bool AcmConverter::reset() {
    avcodec_flush_buffers(decoder_);
    if (parser_) {
        av_parser_close(parser_);
        parser_ = av_parser_init(source_.codecId);
        if (!parser_) return false;
    }
    swr_free(&resampler_);
    resamplerFormat_ = -1;
    partial_.clear();
    drained_ = false;
    return true;
}

// Moves an offset forward instead of erasing from the front. With 5000 bytes held and room for
// 4096, pendingStart_ becomes 4096 and 904 bytes wait for the next call.
uint32_t AcmConverter::emit(uint8_t* destination, uint32_t room) {
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(room, held()));
    if (count) std::memcpy(destination, pending_.data() + pendingStart_, count);
    pendingStart_ += count;
    if (pendingStart_ == pending_.size()) {
        pending_.clear();
        pendingStart_ = 0;
    }
    return count;
}

bool AcmConverter::resampleFrame(const AVFrame* frame) {
    // Made on the first frame and again when the decoded format or rate changes; samples still
    // delayed in the old resampler are dropped with it.
    if (!resampler_ || resamplerFormat_ != frame->format || resamplerRate_ != frame->sample_rate) {
        swr_free(&resampler_);
        AVChannelLayout out{};
        av_channel_layout_default(&out, destination_.nChannels);
        const int made = swr_alloc_set_opts2(&resampler_, &out, destinationFormat(destination_),
                                             static_cast<int>(destination_.nSamplesPerSec),
                                             const_cast<AVChannelLayout*>(&frame->ch_layout),
                                             static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                             nullptr);
        av_channel_layout_uninit(&out);
        if (made < 0 || swr_init(resampler_) < 0) return false;
        resamplerFormat_ = frame->format;
        resamplerRate_ = frame->sample_rate;
    }
    // This is an upper bound that includes delayed samples. pending_ grows to it and is cut back
    // to the frames really written.
    const int room = swr_get_out_samples(resampler_, frame ? frame->nb_samples : 0);
    if (room < 0) return false;
    const size_t at = pending_.size();
    pending_.resize(at + static_cast<size_t>(room) * destination_.nBlockAlign);
    uint8_t* out = pending_.data() + at;
    const uint8_t** in = const_cast<const uint8_t**>(frame->extended_data);
    const int made = swr_convert(resampler_, &out, room, in, frame->nb_samples);
    if (made < 0) return false;
    pending_.resize(at + static_cast<size_t>(made) * destination_.nBlockAlign);
    return true;
}

// A packet may give several frames or none, so this reads until the decoder wants more input or,
// after a flush, reports its end. Both count as success.
bool AcmConverter::receiveFrames() {
    for (;;) {
        const int got = avcodec_receive_frame(decoder_, frame_);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        const bool resampled = resampleFrame(frame_);
        // Released before the result is checked, so the failure path does not keep the frame's
        // buffers.
        av_frame_unref(frame_);
        if (!resampled) return false;
    }
}

bool AcmConverter::decodePacket(const uint8_t* data, int size) {
    // The data is copied because av_new_packet adds the padding decoders need, which the caller's
    // buffer does not promise.
    if (av_new_packet(packet_, size) < 0) return false;
    std::memcpy(packet_->data, data, static_cast<size_t>(size));
    const int sent = avcodec_send_packet(decoder_, packet_);
    av_packet_unref(packet_);
    // A damaged block or frame is skipped, as a decoder skips it in a file.
    if (sent < 0 && sent != AVERROR_INVALIDDATA) return false;
    return receiveFrames();
}

// Decodes whole blocks and keeps the rest in partial_. With 36-byte blocks, 30 bytes kept and 50
// arriving, 6 complete the first block, 36 make a second and 8 are kept.
bool AcmConverter::takeBlocks(const uint8_t* source, uint32_t bytes) {
    const uint32_t align = source_.blockAlign;
    const uint32_t perPacket = source_.framesPerBlock == 1 ? align * pcmFramesPerPacket : align;
    // A block started by an earlier conversion is completed first.
    if (!partial_.empty()) {
        const uint32_t missing = std::min<uint32_t>(align - static_cast<uint32_t>(partial_.size()), bytes);
        partial_.insert(partial_.end(), source, source + missing);
        source += missing;
        bytes -= missing;
        // Still short of a block: all the source has been stored, so there is nothing to decode
        // yet.
        if (partial_.size() < align) return true;
        if (!decodePacket(partial_.data(), static_cast<int>(align))) return false;
        partial_.clear();
    }
    while (bytes >= align) {
        // The step is a multiple of the block size: for 4-byte blocks and 4098 bytes it is 4096.
        const uint32_t step = std::min(perPacket, bytes - bytes % align);
        if (!decodePacket(source, static_cast<int>(step))) return false;
        source += step;
        bytes -= step;
    }
    partial_.assign(source, source + bytes);
    return true;
}

// The parser keeps an unfinished frame itself, so the source counts as used even when no frame
// comes out.
bool AcmConverter::takeFrames(const uint8_t* source, uint32_t bytes) {
    while (bytes > 0) {
        uint8_t* frame = nullptr;
        int frameSize = 0;
        const int used = av_parser_parse2(parser_, decoder_, &frame, &frameSize, source, static_cast<int>(bytes),
                                          AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0) return false;
        source += used;
        bytes -= static_cast<uint32_t>(used);
        if (frameSize > 0 && !decodePacket(frame, frameSize)) return false;
        // Neither input used nor a frame returned means no progress, and going on would loop for
        // ever.
        if (used == 0 && frameSize == 0) break;
    }
    return true;
}

// The order follows the data: the parser's last frame goes to the decoder, the decoder's last
// frames to the resampler, and then the resampler's delay is emptied. An incomplete block is
// dropped.
bool AcmConverter::flush() {
    if (parser_) {
        uint8_t* frame = nullptr;
        int frameSize = 0;
        av_parser_parse2(parser_, decoder_, &frame, &frameSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (frameSize > 0 && !decodePacket(frame, frameSize)) return false;
    }
    // A null packet starts draining. The decoder then refuses packets until avcodec_flush_buffers,
    // which reset calls.
    if (avcodec_send_packet(decoder_, nullptr) < 0 || !receiveFrames()) return false;
    if (resampler_) {
        const int room = swr_get_out_samples(resampler_, 0);
        if (room > 0) {
            const size_t at = pending_.size();
            pending_.resize(at + static_cast<size_t>(room) * destination_.nBlockAlign);
            uint8_t* out = pending_.data() + at;
            const int made = swr_convert(resampler_, &out, room, nullptr, 0);
            if (made < 0) return false;
            pending_.resize(at + static_cast<size_t>(made) * destination_.nBlockAlign);
        }
    }
    partial_.clear();
    drained_ = true;
    return true;
}

// May use less source than given when the destination fills up; the unused bytes are not stored,
// so the caller has to pass them again. On failure the counts cover only the pieces finished
// before it.
AcmConverter::Result AcmConverter::convert(const uint8_t* source, uint32_t sourceBytes, uint8_t* destination,
                                           uint32_t room, uint32_t flags) {
    Result result;
    if ((flags & ACM_STREAMCONVERTF_START) && !reset()) {
        result.failed = true;
        return result;
    }
    result.destinationUsed = emit(destination, room);

    uint32_t takeable = sourceBytes;
    if ((flags & ACM_STREAMCONVERTF_BLOCKALIGN) && !source_.framed) {
        // Only source that ends on a block boundary is taken, counting bytes kept earlier. With
        // 36-byte blocks and nothing kept, 100 bytes give 72. With 30 kept and 4 arriving, the
        // remainder 34 is limited to 4, so nothing is taken.
        const uint32_t withPartial = takeable + static_cast<uint32_t>(partial_.size());
        takeable -= std::min(takeable, withPartial % source_.blockAlign);
    }
    // Small pieces limit how much PCM can pile up in pending_ beyond the destination's room.
    const uint32_t piece = source_.framed                     ? parserStep
                           : source_.framesPerBlock == 1 ? source_.blockAlign * pcmFramesPerPacket
                                                         : source_.blockAlign;
    // Source is taken while everything converted so far has found room.
    while (result.sourceUsed < takeable && held() == 0 && result.destinationUsed < room) {
        if (drained_ && !reset()) {
            result.failed = true;
            return result;
        }
        const uint32_t step = std::min(piece, takeable - result.sourceUsed);
        const bool taken = source_.framed ? takeFrames(source + result.sourceUsed, step)
                                          : takeBlocks(source + result.sourceUsed, step);
        if (!taken) {
            result.failed = true;
            return result;
        }
        result.sourceUsed += step;
        result.destinationUsed += emit(destination + result.destinationUsed, room - result.destinationUsed);
    }
    // Flushes only once all takeable source is in. A repeated END that merely collects leftover
    // PCM finds drained_ set and does not send the decoder a second end, which it would answer
    // with an error.
    if ((flags & ACM_STREAMCONVERTF_END) && result.sourceUsed == takeable && !drained_) {
        if (!flush()) {
            result.failed = true;
            return result;
        }
        result.destinationUsed += emit(destination + result.destinationUsed, room - result.destinationUsed);
    }
    return result;
}

// Rounds up and adds a frame. For 1000 bytes of 16-bit mono PCM at 22050 Hz going to 16-bit stereo
// at 44100 Hz, 501 + 64 source frames become 1131 frames, or 4524 bytes.
uint64_t AcmConverter::destinationBound(uint64_t sourceBytes) const {
    const uint64_t in = mostFramesFrom(source_, sourceBytes) + resamplerDelayFrames;
    const uint64_t out = (in * destination_.nSamplesPerSec + source_.rate - 1) / source_.rate + 1;
    return out * destination_.nBlockAlign;
}

// Rounds down to whole blocks or smallest frames, so a small destination can give 0. For 4096
// bytes of 16-bit stereo at 44100 Hz and GSM at 22050 Hz, 1024 frames become 512, which hold one
// 320-frame block of 65 bytes.
uint64_t AcmConverter::sourceFor(uint64_t destinationBytes) const {
    const uint64_t out = destinationBytes / destination_.nBlockAlign;
    const uint64_t in = out * source_.rate / destination_.nSamplesPerSec;
    if (source_.framed) return in / source_.samplesPerFrame * source_.minFrameBytes;
    return in / source_.framesPerBlock * source_.blockAlign;
}

}  // namespace platform::detail

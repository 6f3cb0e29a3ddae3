/*
 * Puts already coded packets into an AVI container. The calls have a fixed order: open makes the
 * muxer and its file, addStream declares each stream, start writes the header, write hands packets
 * over and finish adds the trailer and closes the file. started_ records that a header went out
 * and its trailer is still owed, which lets the destructor complete the file after an early
 * return.
 */
#include "mediagen/avi_writer.h"

namespace mediagen {

AviWriter::~AviWriter() {
    if (format_) {
        if (started_) av_write_trailer(format_);
        if (format_->pb) avio_closep(&format_->pb);
        avformat_free_context(format_);
    }
    av_packet_free(&packet_);
}

bool AviWriter::open(const std::string& path) {
    if (avformat_alloc_output_context2(&format_, nullptr, "avi", path.c_str()) < 0) return false;
    format_->flags |= AVFMT_FLAG_BITEXACT;
    // Lets a stream carry a code the muxer does not know for its codec.
    format_->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    packet_ = av_packet_alloc();
    return packet_ && avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
}

int AviWriter::addStream(const AVCodecContext* encoder, uint32_t tag) {
    AVStream* stream = avformat_new_stream(format_, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder) < 0) return -1;
    stream->codecpar->codec_tag = tag;
    stream->time_base = encoder->time_base;
    encoderTimeBases_.push_back(encoder->time_base);
    return stream->index;
}

bool AviWriter::start() {
    started_ = avformat_write_header(format_, nullptr) >= 0;
    return started_;
}

bool AviWriter::write(int stream, const EncodedPacket& packet) {
    // The muxer gets its own copy of the data. av_interleaved_write_frame takes over that
    // reference and leaves packet_ blank, ready for the next call.
    if (av_new_packet(packet_, static_cast<int>(packet.data.size())) < 0) return false;
    std::copy(packet.data.begin(), packet.data.end(), packet_->data);
    packet_->stream_index = stream;
    packet_->pts = packet.pts;
    packet_->dts = packet.dts;
    packet_->flags = packet.key ? AV_PKT_FLAG_KEY : 0;
    // Needed because avformat_write_header may replace the time base that addStream asked for.
    av_packet_rescale_ts(packet_, encoderTimeBases_[stream], format_->streams[stream]->time_base);
    return av_interleaved_write_frame(format_, packet_) >= 0;
}

bool AviWriter::finish() {
    // Cleared before the trailer is tried, so that the destructor does not write a second one if
    // this fails.
    started_ = false;
    if (av_write_trailer(format_) < 0) return false;
    return avio_closep(&format_->pb) >= 0;
}

bool writeSingleStreamAvi(const std::string& path, const AVCodecContext* encoder, uint32_t tag,
                          const std::vector<EncodedPacket>& packets) {
    AviWriter writer;
    if (!writer.open(path)) return false;
    int stream = writer.addStream(encoder, tag);
    if (stream < 0 || !writer.start()) return false;
    for (const EncodedPacket& packet : packets)
        if (!writer.write(stream, packet)) return false;
    return writer.finish();
}

}  // namespace mediagen

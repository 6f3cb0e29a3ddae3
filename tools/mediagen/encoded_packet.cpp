/*
 * Copies finished packets out of an encoder into plain vectors, so that one scratch packet serves
 * them all.
 */
#include "mediagen/encoded_packet.h"

#include <utility>

#include "mediagen/ffmpeg.h"

namespace mediagen {

bool receivePackets(AVCodecContext* context, AVPacket* scratch, KeyPackets keys, std::vector<EncodedPacket>& out) {
    for (;;) {
        int result = avcodec_receive_packet(context, scratch);
        // Wanting more input and being fully drained both count as success. After an error,
        // packets already taken stay in out.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return false;
        EncodedPacket coded;
        coded.data.assign(scratch->data, scratch->data + scratch->size);
        coded.pts = scratch->pts;
        coded.dts = scratch->dts;
        coded.key = keys == KeyPackets::All || (scratch->flags & AV_PKT_FLAG_KEY) != 0;
        out.push_back(std::move(coded));
        av_packet_unref(scratch);
    }
}

}  // namespace mediagen

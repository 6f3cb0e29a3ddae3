/*
 * Runs decoded pictures through an FFmpeg filter graph, or straight to the callback when there is
 * nothing to change. open() notes the stream's time base, turn and field order; the first picture
 * given to add() then settles the chain, and build() makes a graph only if that chain is not
 * empty. From then on add() feeds source_ and drain() empties sink_ into the callback. The choice
 * is made once, so later pictures follow the first one's chain.
 */
#include "picture_filter.h"

#include <cmath>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/display.h>
}

#include "media_input.h"

namespace setup {

namespace {

// The clockwise turn that shows the picture upright, as players read the
// display matrix (which holds the counter-clockwise angle).
int clockwiseTurn(const AVStream* stream) {
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix) return 0;
    // A matrix angle of 90 becomes -90 here and 270 below, while -90 becomes 90.
    const double angle = -std::round(av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix)));
    // A matrix that holds no usable rotation gives NaN, which must be caught before the cast to
    // int.
    if (std::isnan(angle)) return 0;
    const int degrees = ((static_cast<int>(angle) % 360) + 360) % 360;
    // Slanted angles such as 45 are dropped, leaving the picture unturned.
    return degrees % 90 == 0 ? degrees : 0;
}

void append(std::string& chain, const char* filter) {
    if (!chain.empty()) chain += ",";
    chain += filter;
}

}  // namespace

PictureFilter::~PictureFilter() {
    av_frame_free(&out_);
    // The graph owns source_ and sink_, so they go with it.
    avfilter_graph_free(&graph_);
}

void PictureFilter::open(const AVStream* stream) {
    timeBase_ = stream->time_base;
    turn_ = clockwiseTurn(stream);
    const AVFieldOrder order = stream->codecpar->field_order;
    interlaced_ = order != AV_FIELD_UNKNOWN && order != AV_FIELD_PROGRESSIVE;
}

// Filters run in the order they are appended. Tone mapping works on linear light, so its part
// converts to float RGB first and back to YUV afterwards. An interlaced SDR picture with a turn of
// 90 gets bwdif, then transpose=clock.
std::string PictureFilter::chainFor(const AVFrame* picture) const {
    std::string chain;
    // On the stored rows, before any turn; only the pictures marked
    // interlaced, one picture for each (the rate is ours to make).
    if (interlaced_ || picture->interlaced_frame) append(chain, "bwdif=mode=send_frame:parity=auto:deint=interlaced");
    // HDR (PQ or HLG, BT.2020) tone mapped to SDR BT.709, as players show
    // it; coded with BT.601's matrix, which the saver's decoding takes.
    if (picture->color_trc == AVCOL_TRC_SMPTE2084 || picture->color_trc == AVCOL_TRC_ARIB_STD_B67)
        append(chain,
               "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
               "zscale=t=bt709:m=smpte170m:r=tv,format=yuv420p");
    // A quarter turn swaps the sides, so 1920x1080 leaves as 1080x1920; the two flips for 180 keep
    // the size.
    if (turn_ == 90) append(chain, "transpose=clock");
    else if (turn_ == 180) append(chain, "hflip,vflip");
    else if (turn_ == 270) append(chain, "transpose=cclock");
    return chain;
}

bool PictureFilter::build(const AVFrame* picture, const std::string& chain, std::string& error) {
    char arguments[256];
    // An unknown pixel shape has a numerator of 0 and is passed on as square.
    const AVRational shape = picture->sample_aspect_ratio.num > 0 ? picture->sample_aspect_ratio : AVRational{1, 1};
    std::snprintf(arguments, sizeof arguments, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
                  picture->width, picture->height, picture->format, timeBase_.num, timeBase_.den, shape.num,
                  shape.den);
    AVFilterInOut* inputs = nullptr;
    AVFilterInOut* outputs = nullptr;
    graph_ = avfilter_graph_alloc();
    out_ = av_frame_alloc();
    bool made = graph_ && out_ &&
                avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", arguments, nullptr,
                                             graph_) >= 0 &&
                avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                             graph_) >= 0;
    if (made) {
        outputs = avfilter_inout_alloc();
        inputs = avfilter_inout_alloc();
        made = outputs && inputs;
    }
    if (made) {
        // The names are seen from outside the chain: the source's output feeds the chain's open
        // input, "in", and the sink takes its "out". They are duplicated because
        // avfilter_inout_free() frees them.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source_;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        // Parsing updates both lists to what is still unlinked. The graph must be configured
        // before it can take a picture.
        made = avfilter_graph_parse_ptr(graph_, chain.c_str(), &inputs, &outputs, nullptr) >= 0 &&
               avfilter_graph_config(graph_, nullptr) >= 0;
    }
    // Reached on success and failure alike; null lists are accepted.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (!made) error = "cannot set up FFmpeg's filters " + chain;
    return made;
}

bool PictureFilter::add(AVFrame* picture, const std::function<bool(AVFrame*)>& filtered, std::string& error) {
    // An end signal before the first picture decides nothing. decided_ is set before build(), so a
    // failed build is not tried again and the caller must stop there.
    if (!decided_ && picture) {
        decided_ = true;
        const std::string chain = chainFor(picture);
        if (!chain.empty() && !build(picture, chain, error)) return false;
    }
    // Without a graph nothing is held back, so the end needs no work.
    if (!graph_) return !picture || filtered(picture);
    // Writing takes its own reference and leaves the caller's picture alone; adding null marks the
    // end, after which no picture may follow.
    const int result = picture ? av_buffersrc_write_frame(source_, picture) : av_buffersrc_add_frame(source_, nullptr);
    if (result < 0) {
        error = "the filters refuse a picture (" + ffmpegError(result) + ")";
        return false;
    }
    return drain(filtered, error);
}

bool PictureFilter::drain(const std::function<bool(AVFrame*)>& filtered, std::string& error) {
    for (;;) {
        const int result = av_buffersink_get_frame(sink_, out_);
        // EAGAIN means the filters want another picture, EOF that the last one is out; both end
        // the loop as success.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) {
            error = "a filter failed (" + ffmpegError(result) + ")";
            return false;
        }
        const bool more = filtered(out_);
        // out_ is reused for the next picture, so the callback must take its own reference or copy
        // to keep one.
        av_frame_unref(out_);
        if (!more) return false;
    }
}

}  // namespace setup

// A decoded source picture made into what a player shows: deinterlaced
// when it is marked interlaced (bwdif, a picture for each frame), an HDR
// one (PQ or HLG) tone mapped to SDR, and turned as the stream's display
// matrix says (a phone's portrait clip is stored as a landscape frame and a
// rotation). The filters are FFmpeg's (libavfilter), chosen for the first
// picture and built for its size and format; with nothing to do a picture
// passes through untouched.
//
// Pictures keep their time (pts, in the stream's time base; the caller sets
// it before add). A filter may hold a picture back until the next one comes:
// add(nullptr) gives what is held.
#pragma once

#include <functional>
#include <string>

#include "mediagen/ffmpeg.h"

struct AVFilterGraph;
struct AVFilterContext;

namespace setup {

class PictureFilter {
public:
    ~PictureFilter();
    PictureFilter() = default;
    PictureFilter(const PictureFilter&) = delete;
    PictureFilter& operator=(const PictureFilter&) = delete;

    void open(const AVStream* stream);
    // Hands a picture (null: the end, to give what the filters hold) and
    // calls `filtered` with every picture they give; false when it says stop
    // (error left as it set it) or a filter fails.
    bool add(AVFrame* picture, const std::function<bool(AVFrame*)>& filtered, std::string& error);

private:
    // The filter chain for this picture (FFmpeg's syntax; empty for none).
    std::string chainFor(const AVFrame* picture) const;
    bool build(const AVFrame* picture, const std::string& chain, std::string& error);
    bool drain(const std::function<bool(AVFrame*)>& filtered, std::string& error);

    AVRational timeBase_{1, 1};
    int turn_ = 0;  // degrees clockwise: 0, 90, 180 or 270
    bool interlaced_ = false;  // the stream says its pictures are fields
    bool decided_ = false;
    AVFilterGraph* graph_ = nullptr;  // null: pictures pass through
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    AVFrame* out_ = nullptr;
};

}  // namespace setup

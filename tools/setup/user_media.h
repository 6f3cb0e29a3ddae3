// The saver's media folder made from the user's own videos: screen0.dat
// (the videos, converted, one after the other, with a hard cut at each
// join), screen1.dat (beside each video its sound: the file's default
// sound stream at its offset from the pictures, cut or padded with silence
// to the video's length, or silence; or a --sound file's for the whole
// loop, cut or repeated to its length) and the demo's menu pictures and
// logo.
#pragma once

#include <string>
#include <vector>

#include "picture_fit.h"
#include "progress_line.h"
#include "stop_request.h"

namespace setup {

struct UserMedia {
    // One loop of them all, in order; a folder stands for the files in it,
    // in name order.
    std::vector<std::string> videos;
    std::string sound;  // empty: each video file's own, or silence; else the whole loop's
    Fit fit = Fit::Pad;
};

enum class Made { Done, BadInput, Failed, Stopped };

// Writes the media into `folder` (which exists). BadInput: error is one line
// "FILE: reason", found before anything is written, or (a file cut short)
// while converting; Failed: the conversion itself failed; Stopped: a stop
// was requested. Whatever the result but Done, the folder's content is
// unspecified and the caller removes it.
Made makeUserMedia(const UserMedia& media, const std::string& folder, const StopRequest& stop, ProgressLine& progress,
                   std::string& error);

// One line for a --fit value; false when it is neither pad nor crop.
bool parseFit(const std::string& text, Fit& fit);

}  // namespace setup

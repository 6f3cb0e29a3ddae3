// The saver's media folder made from the user's own video: screen0.dat (the
// video, converted), screen1.dat (its sound: the file's default sound
// stream at its offset from the pictures, or a --sound file's, repeated;
// cut or padded with silence to the video's length) and the demo's menu
// pictures and logo.
#pragma once

#include <string>

#include "picture_fit.h"
#include "progress_line.h"
#include "stop_request.h"

namespace setup {

struct UserMedia {
    std::string video;
    std::string sound;  // empty: the video file's own, or silence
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

// An install with the user's own video: the media are converted into a
// staging folder inside the machine folder, then installed from there as a
// ready media folder is, and the staging folder goes in every case. A stop
// request (Ctrl+C, SIGTERM) or a failure during the conversion leaves an
// earlier install as it was; once the conversion is done the signals are
// held back until the install has finished.
#pragma once

#include <string>

#include "installer.h"
#include "user_media.h"

namespace setup {

enum class UserVideoInstall { Installed, BadInput, Failed, Stopped };

struct UserVideoResult {
    UserVideoInstall outcome = UserVideoInstall::Failed;
    int signal = 0;  // with Stopped: the signal that asked
    std::string error;
};

// source.mediaHostFolder is ignored.
UserVideoResult installUserVideo(const InstallSource& source, const UserMedia& media,
                                 const std::string& machineFolder);

}  // namespace setup

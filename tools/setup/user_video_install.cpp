/*
 * Converts the user's videos into a temporary folder and hands that folder to the ordinary install
 * as its media. The program file is checked first, because without it a long conversion would be
 * wasted. A step that fails returns early with its outcome and error, and the staging folder's
 * destructor clears up on those paths as well as after a success.
 */
#include "user_video_install.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

namespace setup {

namespace {

namespace fs = std::filesystem;

// Removes the staging folder whatever way the install ends.
struct StagingFolder {
    std::string path;
    ~StagingFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    bool make(const std::string& machineFolder) {
        std::string pattern = machineFolder + "/.setup-conversion-XXXXXX";
        // mkdtemp writes the folder's real name over the X's; path is set only once that worked,
        // so the destructor has nothing to remove after a failure.
        if (!mkdtemp(pattern.data())) return false;
        path = pattern;
        return true;
    }
};

}  // namespace

UserVideoResult installUserVideo(const InstallSource& source, const UserMedia& media,
                                 const std::string& machineFolder) {
    UserVideoResult result;
    std::error_code failure;
    if (!fs::is_regular_file(source.programHostPath, failure)) {
        result.error = "the program " + source.programHostPath + " is not a file";
        return result;
    }
    StopRequest stop;
    StagingFolder staging;
    if (!staging.make(machineFolder)) {
        result.error = "cannot make a staging folder in " + machineFolder;
        return result;
    }
    const std::string what = media.videos.size() == 1 ? media.videos.front()
                                                      : std::to_string(media.videos.size()) + " videos";
    ProgressLine progress("converting " + what, stdout);
    const Made made = makeUserMedia(media, staging.path, stop, progress, result.error);
    progress.end(made == Made::Done);
    if (made != Made::Done) {
        result.outcome = made == Made::BadInput  ? UserVideoInstall::BadInput
                         : made == Made::Stopped ? UserVideoInstall::Stopped
                                                 : UserVideoInstall::Failed;
        result.signal = stop.signal();
        return result;
    }
    stop.block();
    InstallSource converted = source;
    // The caller's source stays as it was; the staging folder must outlive the install that reads
    // from it.
    converted.mediaHostFolder = staging.path;
    result.outcome = install(converted, result.error) ? UserVideoInstall::Installed : UserVideoInstall::Failed;
    return result;
}

}  // namespace setup

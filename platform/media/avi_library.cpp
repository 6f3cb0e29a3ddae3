#include "media/avi_library.h"

#include <cstdlib>
#include <cstring>

#include "media/ffmpeg.h"

namespace platform::detail {

namespace {
// MIREVAL_DEBUG set to anything but "" or "0", as the hosts read it.
bool debugSwitchSet() {
    const char* flag = std::getenv("MIREVAL_DEBUG");
    return flag && *flag && std::strcmp(flag, "0") != 0;
}
}  // namespace

AviLibrary::AviLibrary() { av_log_set_level(debugSwitchSet() ? AV_LOG_INFO : AV_LOG_QUIET); }

AviLibrary::~AviLibrary() {
    // Frame decoders first: each holds a stream.
    for (IGetFrame* frameDecoder : frameDecoders) delete frameDecoder;
    for (IAVIStream* stream : streams) delete stream;
    for (IAVIFile* file : files) delete file;
}

AviLibrary& aviLibrary() { return machine().service<AviLibrary>(); }

}  // namespace platform::detail

namespace platform {

AviObjectCounts aviObjectCounts() {
    detail::AviLibrary& library = detail::aviLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    return {library.files.size(), library.streams.size(), library.frameDecoders.size(), library.initCount};
}

}  // namespace platform

#include "media/avi_library.h"

namespace platform::detail {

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

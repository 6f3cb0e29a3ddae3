// The AVIFile layer's state on a machine: the AVIFileInit count and every
// live file, stream and frame decoder.
//
// Handles are checked against these tables on every call, so a released or
// foreign handle gets an error instead of touching freed memory. Objects
// still alive when the machine goes are freed with it. All members are
// guarded by the library's lock; a frame decoder's decoding runs outside it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "core/machine.h"
#include "media/avi_container.h"
#include "media/avi_object_counts.h"
#include "media/frame_decoder.h"
#include "win/vfw.h"

struct IAVIFile {
    ULONG references = 1;
    std::shared_ptr<platform::detail::AviContainer> container;
};

struct IAVIStream {
    ULONG references = 1;
    std::shared_ptr<platform::detail::AviContainer> container;
    size_t index = 0;  // in the container's streams

    const platform::detail::AviStream& data() const { return container->streams()[index]; }
};

struct IGetFrame {
    PAVISTREAM stream = nullptr;  // holds a reference
    std::unique_ptr<platform::detail::FrameDecoder> decoder;
    bool skipReported = false;  // one debug line per decoder for frames it cannot give
};

namespace platform::detail {

class AviLibrary : public MachineService {
public:
    // FFmpeg's own log (dozens of lines for damaged data) stays quiet unless
    // MIREVAL_DEBUG is set.
    AviLibrary();
    ~AviLibrary() override;

    std::mutex lock;
    int initCount = 0;
    std::unordered_set<IAVIFile*> files;
    std::unordered_set<IAVIStream*> streams;
    std::unordered_set<IGetFrame*> frameDecoders;
};

AviLibrary& aviLibrary();

}  // namespace platform::detail

// How many AVIFile objects are open on the current machine, for tests that
// check nothing is left open.
#pragma once

#include <cstddef>

namespace platform {

struct AviObjectCounts {
    size_t files = 0;
    size_t streams = 0;
    size_t frameDecoders = 0;
    int initCount = 0;  // AVIFileInit calls not yet matched by AVIFileExit
};

AviObjectCounts aviObjectCounts();

}  // namespace platform

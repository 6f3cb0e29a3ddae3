// The machine's installed video decompressors, as ICLocate and the AVIFile
// layer's frame decoders find them.
//
// Each decompressor has a name (its handler code, e.g. "divx"), the
// compression codes it accepts (compared without regard to case) and the
// FFmpeg decoder behind it; it decompresses to 24-bit BI_RGB of the same size.
// The table starts with "divx" (MPEG-4 Part 2: divx, DX50, XVID, FMP4) when
// this FFmpeg build has that decoder, on every host; a host's set-up or a test
// may install or remove entries before the program runs.
//
// Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/machine.h"
#include "win/vfw.h"

namespace platform {

struct Decompressor {
    std::string name;                 // four characters: the handler code
    std::vector<uint32_t> compressions;  // four-character codes
    int codecId = 0;                  // the FFmpeg AVCodecID
};

class InstalledCodecs : public MachineService {
public:
    InstalledCodecs();
    ~InstalledCodecs() override;

    // False when the FFmpeg decoder is missing or the name is taken.
    bool install(const Decompressor& decompressor);
    bool uninstall(const std::string& name);
    bool installed(const std::string& name) const;

    // The decompressor that turns `in` into `out` (null: any output),
    // preferring the one whose handler or codes match `handler` (0: none).
    std::optional<Decompressor> locate(DWORD handler, const BITMAPINFOHEADER* in,
                                       const BITMAPINFOHEADER* out) const;

    HIC open();
    bool close(HIC hic);
    size_t openCount() const;

private:
    mutable std::mutex lock_;
    std::vector<Decompressor> table_;
    std::unordered_set<HIC> open_;
};

// The standard "divx" entry.
Decompressor divxDecompressor();

}  // namespace platform

// The machine's installed ACM codecs, as the Audio Compression Manager finds
// them by format tag.
//
// Each codec knows one wave format tag and decodes it with libavcodec; the
// table starts with every codec this FFmpeg build can decode: PCM (8, 16,
// 24 and 32 bit), MS ADPCM, IEEE float, A-law, mu-law, IMA ADPCM, GSM 6.10,
// MPEG layers 1 and 2, MPEG layer 3. A test may uninstall one to stand for a
// machine without it, or give every conversion a pause of real time to stand
// for a loaded machine, and reads how many conversions have run, to see a
// thread that converts without end. Thread-safe.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/machine.h"
#include "win/msacm.h"

namespace platform {

struct AcmCodec {
    WORD tag = 0;
    std::string name;       // szFormatTag
    DWORD largestFormat = 0;  // bytes of its largest format record
};

class AcmCodecs : public MachineService {
public:
    AcmCodecs();

    std::optional<AcmCodec> find(WORD tag) const;
    // In table order; null past the end.
    std::optional<AcmCodec> at(size_t index) const;
    bool uninstall(WORD tag);
    void setConversionPause(std::chrono::milliseconds pause) { pauseMs_ = pause.count(); }
    std::chrono::milliseconds conversionPause() const { return std::chrono::milliseconds(pauseMs_.load()); }
    // Called by acmStreamConvert before each conversion.
    void countConversion() { ++conversions_; }
    unsigned long long conversions() const { return conversions_.load(); }

private:
    mutable std::mutex lock_;
    std::vector<AcmCodec> table_;
    std::atomic<long long> pauseMs_{0};
    std::atomic<unsigned long long> conversions_{0};
};

}  // namespace platform

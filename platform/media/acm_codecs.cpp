/*
 * Keeps the list of audio formats the machine can decode and answers lookups by format tag or by
 * position. The list is filled once at construction and can only shrink afterwards. A single lock
 * guards it, and lookups return copies, so a caller's result stays valid after an uninstall.
 */
#include "media/acm_codecs.h"

#include <algorithm>

#include "media/acm_format.h"

namespace platform {

AcmCodecs::AcmCodecs() {
    const AcmCodec all[] = {
        {WAVE_FORMAT_PCM, "PCM", 16},
        {WAVE_FORMAT_ADPCM, "MS ADPCM", 50},
        {WAVE_FORMAT_IEEE_FLOAT, "IEEE Float", 18},
        {WAVE_FORMAT_ALAW, "CCITT A-Law", 18},
        {WAVE_FORMAT_MULAW, "CCITT u-Law", 18},
        {WAVE_FORMAT_IMA_ADPCM, "IMA ADPCM", 20},
        {WAVE_FORMAT_GSM610, "GSM 6.10", 20},
        {WAVE_FORMAT_MPEG, "MPEG Layer-1/2", 40},
        {WAVE_FORMAT_MPEGLAYER3, "MPEG Layer-3", 30},
    };
    // The order above becomes the index order that callers see; a codec without a decoder leaves
    // no gap.
    for (const AcmCodec& codec : all)
        if (detail::decoderAvailable(codec.tag)) table_.push_back(codec);
}

std::optional<AcmCodec> AcmCodecs::find(WORD tag) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const AcmCodec& codec : table_)
        if (codec.tag == tag) return codec;
    return std::nullopt;
}

std::optional<AcmCodec> AcmCodecs::at(size_t index) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (index >= table_.size()) return std::nullopt;
    return table_[index];
}

// Later entries move down one place: with all nine present, removing MS ADPCM at 1 brings IEEE
// Float from 2 to 1.
bool AcmCodecs::uninstall(WORD tag) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = std::find_if(table_.begin(), table_.end(), [&](const AcmCodec& c) { return c.tag == tag; });
    if (found == table_.end()) return false;
    table_.erase(found);
    return true;
}

}  // namespace platform

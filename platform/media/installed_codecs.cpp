/*
 * Matches a stream's handler and compression codes to an FFmpeg decoder id through a table of
 * entries, and hands out handles for the ICLocate and ICClose calls. A lookup first checks the
 * input and output formats, then searches the table with codes folded to lower case. ICLocate only
 * asks whether a match exists and returns a new handle, while AVIStreamGetFrameOpen uses the entry
 * itself to open its decoder. One mutex guards both the table and the set of open handles.
 */
#include "media/installed_codecs.h"

#include <algorithm>
#include <cstdlib>

#include "media/ffmpeg.h"

namespace platform {

namespace {

// FrameDecoder::convert has the same limit; raising only this one would let streams open whose
// frames then fail to convert.
constexpr LONG maxSide = 16384;

// Folds each byte by itself and leaves digits alone: "DX50", 0x30355844, becomes "dx50",
// 0x30357864.
uint32_t lowerCase(uint32_t code) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t c = (code >> (8 * i)) & 0xFF;
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        out |= c << (8 * i);
    }
    return out;
}

// The first character lands in the lowest byte, so "divx" gives 0x78766964. Characters after the
// fourth are ignored, so names that share their first four count as the same entry.
uint32_t codeOf(const std::string& name) {
    uint32_t code = 0;
    for (size_t i = 0; i < 4 && i < name.size(); ++i) code |= static_cast<uint32_t>(static_cast<uint8_t>(name[i])) << (8 * i);
    return code;
}

bool accepts(const Decompressor& d, uint32_t compression) {
    uint32_t wanted = lowerCase(compression);
    return std::any_of(d.compressions.begin(), d.compressions.end(),
                       [&](uint32_t code) { return lowerCase(code) == wanted; });
}

bool answersTo(const Decompressor& d, DWORD handler) {
    return handler != 0 && (lowerCase(codeOf(d.name)) == lowerCase(handler) || accepts(d, handler));
}

bool validInput(const BITMAPINFOHEADER& in) {
    return in.biSize >= sizeof(BITMAPINFOHEADER) && in.biWidth > 0 && in.biWidth <= maxSide && in.biHeight != 0 &&
           std::abs(in.biHeight) <= maxSide;
}

// Our decompressors give 24-bit BI_RGB frames of the input's size.
bool validOutput(const BITMAPINFOHEADER& in, const BITMAPINFOHEADER& out) {
    // Only the size of the height counts, not its sign: a 640 by -480 input may go with a 640 by
    // 480 output.
    return out.biSize >= sizeof(BITMAPINFOHEADER) && out.biCompression == BI_RGB && out.biBitCount == 24 &&
           out.biWidth == in.biWidth && std::abs(out.biHeight) == std::abs(in.biHeight);
}

}  // namespace

Decompressor divxDecompressor() {
    return {"divx", {codeOf("divx"), codeOf("dx50"), codeOf("xvid"), codeOf("fmp4")}, AV_CODEC_ID_MPEG4};
}

InstalledCodecs::InstalledCodecs() { install(divxDecompressor()); }

InstalledCodecs::~InstalledCodecs() {
    for (HIC hic : open_) delete hic;
}

bool InstalledCodecs::install(const Decompressor& decompressor) {
    // When FFmpeg lacks the decoder nothing is added, so after construction the table may be
    // empty.
    if (!avcodec_find_decoder(static_cast<AVCodecID>(decompressor.codecId))) return false;
    std::lock_guard<std::mutex> guard(lock_);
    for (const Decompressor& d : table_)
        if (lowerCase(codeOf(d.name)) == lowerCase(codeOf(decompressor.name))) return false;
    table_.push_back(decompressor);
    return true;
}

bool InstalledCodecs::uninstall(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = std::find_if(table_.begin(), table_.end(), [&](const Decompressor& d) {
        return lowerCase(codeOf(d.name)) == lowerCase(codeOf(name));
    });
    if (found == table_.end()) return false;
    table_.erase(found);
    return true;
}

bool InstalledCodecs::installed(const std::string& name) const {
    std::lock_guard<std::mutex> guard(lock_);
    return std::any_of(table_.begin(), table_.end(), [&](const Decompressor& d) {
        return lowerCase(codeOf(d.name)) == lowerCase(codeOf(name));
    });
}

std::optional<Decompressor> InstalledCodecs::locate(DWORD handler, const BITMAPINFOHEADER* in,
                                                    const BITMAPINFOHEADER* out) const {
    if (!in || !validInput(*in) || (out && !validOutput(*in, *out))) return std::nullopt;
    std::lock_guard<std::mutex> guard(lock_);
    // An entry named by the handler wins, but only if it also accepts the compression. A zero or
    // unknown handler falls through to the first installed entry that does. The result is a copy,
    // so it stays usable after an uninstall.
    for (const Decompressor& d : table_)
        if (answersTo(d, handler) && accepts(d, in->biCompression)) return d;
    for (const Decompressor& d : table_)
        if (accepts(d, in->biCompression)) return d;
    return std::nullopt;
}

HIC InstalledCodecs::open() {
    HIC hic = new HIC__{};
    std::lock_guard<std::mutex> guard(lock_);
    open_.insert(hic);
    return hic;
}

bool InstalledCodecs::close(HIC hic) {
    std::lock_guard<std::mutex> guard(lock_);
    // The set decides whether a handle is valid; a null or unknown one is refused without being
    // dereferenced.
    if (!open_.erase(hic)) return false;
    delete hic;
    return true;
}

size_t InstalledCodecs::openCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return open_.size();
}

}  // namespace platform

HIC VFWAPI ICLocate(DWORD fccType, DWORD fccHandler, LPBITMAPINFOHEADER lpbiIn, LPBITMAPINFOHEADER lpbiOut,
                    WORD wFlags) {
    bool decompress = wFlags == ICMODE_DECOMPRESS || wFlags == ICMODE_FASTDECOMPRESS;
    if (platform::lowerCase(fccType) != ICTYPE_VIDEO || !decompress) return nullptr;
    auto& codecs = platform::machine().service<platform::InstalledCodecs>();
    if (!codecs.locate(fccHandler, lpbiIn, lpbiOut)) return nullptr;
    // The handle is not tied to the entry found, so uninstalling that entry leaves it open.
    return codecs.open();
}

LRESULT VFWAPI ICClose(HIC hic) {
    return platform::machine().service<platform::InstalledCodecs>().close(hic) ? ICERR_OK : ICERR_BADHANDLE;
}

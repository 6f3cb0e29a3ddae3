#include "media/frame_decoder.h"

#include <cstdlib>
#include <cstring>
#include <system_error>

#include "media/ffmpeg.h"

namespace platform::detail {

namespace {

constexpr int vopStartCode = 0xB6;

// The coding type of the packet's first MPEG-4 picture: 0 I, 1 P, 2 B, 3 S;
// -1 when it holds none.
int firstVopType(const uint8_t* data, int size) {
    for (int i = 0; i + 4 < size; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == vopStartCode)
            return data[i + 4] >> 6;
    return -1;
}

}  // namespace

// What decoding has found out about each chunk: its kind, and whether it is
// a key frame (a place to seek to).
struct FrameDecoder::ChunkMap {
    enum class Kind : int8_t { Unknown, Reference, Bidirectional, Empty };

    explicit ChunkMap(const AviStream& stream) : kinds(stream.chunks.size(), Kind::Unknown) {
        keys.assign(stream.chunks.size(), false);
        for (size_t i = 0; i < stream.chunks.size(); ++i) keys[i] = stream.keysKnown && stream.chunks[i].key;
        // Without an index only the start is known to be an entry point; key
        // frames met while decoding are added.
        if (!keys.empty()) keys[0] = true;
    }

    int keyAtOrBefore(int chunk) const {
        while (chunk > 0 && !keys[chunk]) --chunk;
        return chunk;
    }

    // A B-frame shows just before its chunk's slot, since the reference frame
    // decoded before it shows after it; a reference frame shows after the
    // B-frames that follow it in the file.
    int displayPosition(int chunk) const {
        if (kinds[chunk] == Kind::Bidirectional) return chunk > 0 ? chunk - 1 : 0;
        int after = chunk + 1;
        while (after < static_cast<int>(kinds.size()) && kinds[after] == Kind::Bidirectional) ++after;
        return after - 1;
    }

    std::vector<Kind> kinds;
    std::vector<bool> keys;
};

struct FrameDecoder::Picture {
    AVFrame* frame = nullptr;
    int position = -1;
};

// One decoder context and where it stands in the stream: the next chunk to
// read, whether the end has been signalled, and the pictures decoded but not
// yet passed. Reads chunks itself and records what it learns of them in the
// chunk map it is given.
class FrameDecoder::Decoding {
public:
    Decoding(const AviContainer& container, const AviStream& stream, ChunkMap* map)
        : container_(container), stream_(stream), chunkCount_(static_cast<int>(stream.chunks.size())), map_(map) {}
    ~Decoding();
    Decoding(const Decoding&) = delete;
    Decoding& operator=(const Decoding&) = delete;

    bool setUp(int codecId);
    void useMap(ChunkMap* map) { map_ = map; }
    int shownPosition() const { return last_.position; }

    // Decodes up to the picture shown at position, going on from where the
    // decoding stands when it can, from the key frame at or before it when
    // not. A picture at position 0 met on the way is referenced into
    // startOut if that is given and empty. Null when nothing can be shown.
    const Picture* advanceTo(int position, bool allowEarlierKey, AVFrame* startOut);
    // Starts over and decodes up to the first frame, so that the next
    // position is one decode away.
    void primeAtStart();

private:
    void seekTo(int keyChunk);
    bool nextPicture(Picture& out);
    bool feedDecoder();
    bool readChunk(int chunk);
    void classify(int chunk, const AVPacket* packet);
    static void keep(Picture& into, Picture& from);
    static void drop(Picture& picture);

    const AviContainer& container_;
    const AviStream& stream_;
    const int chunkCount_;
    ChunkMap* map_;

    AVCodecContext* codec_ = nullptr;
    AVBSFContext* unpacker_ = nullptr;  // MPEG-4: splits packed B-frames
    AVPacket* packet_ = nullptr;
    AVFrame* decoded_ = nullptr;

    int nextChunk_ = 0;
    bool positioned_ = false;
    bool unpackerDrained_ = false;
    bool decoderDrained_ = false;
    Picture last_;     // the latest picture at or before the last request
    Picture pending_;  // a picture decoded past the last request
};

FrameDecoder::Decoding::~Decoding() {
    av_frame_free(&last_.frame);
    av_frame_free(&pending_.frame);
    av_frame_free(&decoded_);
    av_packet_free(&packet_);
    av_bsf_free(&unpacker_);
    avcodec_free_context(&codec_);
}

bool FrameDecoder::Decoding::setUp(int codecId) {
    const std::vector<uint8_t>& format = stream_.format;
    BITMAPINFOHEADER header{};
    if (format.size() < sizeof header) return false;
    std::memcpy(&header, format.data(), sizeof header);
    const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(codecId));
    if (!codec) return false;
    codec_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    decoded_ = av_frame_alloc();
    last_.frame = av_frame_alloc();
    pending_.frame = av_frame_alloc();
    if (!codec_ || !packet_ || !decoded_ || !last_.frame || !pending_.frame) return false;
    codec_->width = header.biWidth;
    codec_->height = std::abs(header.biHeight);
    codec_->codec_tag = header.biCompression;
    // One thread: frame threads would hold pictures back and make every seek
    // cost several decodes.
    codec_->thread_count = 1;
    size_t headerSize = header.biSize >= sizeof header && header.biSize <= format.size() ? header.biSize : sizeof header;
    size_t extraSize = format.size() - headerSize;
    if (extraSize > 0) {
        codec_->extradata = static_cast<uint8_t*>(av_mallocz(extraSize + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!codec_->extradata) return false;
        std::memcpy(codec_->extradata, format.data() + headerSize, extraSize);
        codec_->extradata_size = static_cast<int>(extraSize);
    }
    if (avcodec_open2(codec_, codec, nullptr) < 0) return false;
    if (codec->id == AV_CODEC_ID_MPEG4) {
        const AVBitStreamFilter* filter = av_bsf_get_by_name("mpeg4_unpack_bframes");
        if (!filter || av_bsf_alloc(filter, &unpacker_) < 0 ||
            avcodec_parameters_from_context(unpacker_->par_in, codec_) < 0 || av_bsf_init(unpacker_) < 0)
            return false;
    }
    return true;
}

const FrameDecoder::Picture* FrameDecoder::Decoding::advanceTo(int position, bool allowEarlierKey,
                                                               AVFrame* startOut) {
    if (last_.position == position) return &last_;
    int key = map_->keyAtOrBefore(position);
    bool forward = positioned_ && key <= nextChunk_ && last_.position < position;
    if (!forward) seekTo(key);
    Picture got;
    got.frame = decoded_;
    for (;;) {
        if (pending_.position >= 0) {
            keep(got, pending_);
        } else if (!nextPicture(got)) {
            break;
        }
        if (got.position == 0 && startOut && !startOut->buf[0]) av_frame_ref(startOut, got.frame);
        if (got.position < position) {
            keep(last_, got);
            continue;
        }
        if (got.position == position) {
            keep(last_, got);
            return &last_;
        }
        keep(pending_, got);
        // A slot without a picture of its own shows the one before it.
        if (last_.position >= 0) return &last_;
        // The key frame shows after the position (B-frames that lean on the
        // previous group): start from the key frame before.
        if (!allowEarlierKey || key == 0) return &pending_;
        key = map_->keyAtOrBefore(key - 1);
        seekTo(key);
    }
    // The stream ended (or failed) before the position: the last picture stays.
    return last_.position >= 0 ? &last_ : nullptr;
}

void FrameDecoder::Decoding::primeAtStart() {
    seekTo(0);
    advanceTo(0, false, nullptr);
}

void FrameDecoder::Decoding::seekTo(int keyChunk) {
    avcodec_flush_buffers(codec_);
    if (unpacker_) av_bsf_flush(unpacker_);
    nextChunk_ = keyChunk;
    positioned_ = true;
    unpackerDrained_ = false;
    decoderDrained_ = false;
    drop(last_);
    drop(pending_);
}

bool FrameDecoder::Decoding::nextPicture(Picture& out) {
    for (;;) {
        int result = avcodec_receive_frame(codec_, out.frame);
        if (result == 0) {
            int chunk = static_cast<int>(out.frame->pts);
            if (chunk < 0 || chunk >= chunkCount_) {
                av_frame_unref(out.frame);
                continue;
            }
            out.position = map_->displayPosition(chunk);
            return true;
        }
        if (result != AVERROR(EAGAIN) || !feedDecoder()) return false;
    }
}

// Hands the decoder its next packet (or the end of the stream). False when
// there is nothing left to give.
bool FrameDecoder::Decoding::feedDecoder() {
    std::vector<ChunkMap::Kind>& kinds = map_->kinds;
    for (;;) {
        if (unpacker_) {
            int result = av_bsf_receive_packet(unpacker_, packet_);
            if (result == 0) {
                // The unpacker gives one packet per chunk; it is labelled
                // with the chunk it was given last.
                int chunk = nextChunk_ - 1;
                packet_->pts = packet_->dts = chunk;
                classify(chunk, packet_);
                if (avcodec_send_packet(codec_, packet_) < 0 && chunk >= 0) kinds[chunk] = ChunkMap::Kind::Empty;
                av_packet_unref(packet_);
                return true;
            }
            if (result != AVERROR(EAGAIN) && !decoderDrained_) {
                avcodec_send_packet(codec_, nullptr);
                decoderDrained_ = true;
                return true;
            }
            if (result != AVERROR(EAGAIN)) return false;
        }
        if (nextChunk_ >= chunkCount_) {
            if (unpacker_ && !unpackerDrained_) {
                av_bsf_send_packet(unpacker_, nullptr);
                unpackerDrained_ = true;
                continue;
            }
            if (decoderDrained_) return false;
            avcodec_send_packet(codec_, nullptr);
            decoderDrained_ = true;
            return true;
        }
        int chunk = nextChunk_++;
        if (!readChunk(chunk)) {
            kinds[chunk] = ChunkMap::Kind::Empty;
            continue;
        }
        if (unpacker_) {
            kinds[chunk] = ChunkMap::Kind::Empty;  // until the unpacker gives its packet
            if (av_bsf_send_packet(unpacker_, packet_) < 0) av_packet_unref(packet_);
            continue;
        }
        classify(chunk, packet_);
        packet_->pts = packet_->dts = chunk;
        if (avcodec_send_packet(codec_, packet_) < 0) kinds[chunk] = ChunkMap::Kind::Empty;
        av_packet_unref(packet_);
        return true;
    }
}

bool FrameDecoder::Decoding::readChunk(int chunk) {
    const AviChunk& where = stream_.chunks[chunk];
    if (where.size == 0 || where.size > INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return false;
    if (av_new_packet(packet_, static_cast<int>(where.size)) < 0) return false;
    if (!container_.read(where.offset, packet_->data, where.size)) {
        av_packet_unref(packet_);
        return false;
    }
    if (map_->keys[chunk]) packet_->flags |= AV_PKT_FLAG_KEY;
    return true;
}

void FrameDecoder::Decoding::classify(int chunk, const AVPacket* packet) {
    if (chunk < 0) return;
    using Kind = ChunkMap::Kind;
    Kind& kind = map_->kinds[chunk];
    if (!unpacker_) {
        kind = Kind::Reference;
        return;
    }
    switch (firstVopType(packet->data, packet->size)) {
    case 0:
        map_->keys[chunk] = true;
        kind = Kind::Reference;
        break;
    case 1:
    case 3: kind = Kind::Reference; break;
    case 2: kind = Kind::Bidirectional; break;
    default: kind = Kind::Empty; break;
    }
}

void FrameDecoder::Decoding::keep(Picture& into, Picture& from) {
    av_frame_unref(into.frame);
    av_frame_move_ref(into.frame, from.frame);
    into.position = from.position;
    from.position = -1;
}

void FrameDecoder::Decoding::drop(Picture& picture) {
    av_frame_unref(picture.frame);
    picture.position = -1;
}

FrameDecoder::FrameDecoder(std::shared_ptr<AviContainer> container, size_t stream)
    : container_(std::move(container)), stream_(stream) {
    chunkCount_ = static_cast<int>(container_->streams()[stream_].chunks.size());
}

FrameDecoder::~FrameDecoder() {
    // The worker first: its job uses the spare decoding and its map.
    primer_.reset();
    av_frame_free(&startPicture_);
    sws_freeContext(scaler_);
}

std::unique_ptr<FrameDecoder> FrameDecoder::open(std::shared_ptr<AviContainer> container, size_t stream,
                                                 int codecId) {
    std::unique_ptr<FrameDecoder> decoder(new FrameDecoder(std::move(container), stream));
    if (!decoder->setUp(codecId)) return nullptr;
    try {
        decoder->primer_ = std::make_unique<DecoderPrimer>();
    } catch (const std::system_error&) {
        return nullptr;
    }
    decoder->primeSpare();
    return decoder;
}

bool FrameDecoder::setUp(int codecId) {
    const AviStream& stream = container_->streams()[stream_];
    map_ = std::make_unique<ChunkMap>(stream);
    spareMap_ = std::make_unique<ChunkMap>(stream);
    active_ = std::make_unique<Decoding>(*container_, stream, map_.get());
    spare_ = std::make_unique<Decoding>(*container_, stream, spareMap_.get());
    startPicture_ = av_frame_alloc();
    return startPicture_ && active_->setUp(codecId) && spare_->setUp(codecId);
}

const BITMAPINFOHEADER* FrameDecoder::frame(int position) {
    if (position < 0 || position >= chunkCount_) return nullptr;
    if (position == 0 && !startDib_.empty()) return serveStart();
    if (position == dibPosition_) return reinterpret_cast<const BITMAPINFOHEADER*>(dib_.data());
    const Picture* shown = active_->advanceTo(position, true, startDib_.empty() ? startPicture_ : nullptr);
    keepStartFrame();
    return shown ? present(*shown) : nullptr;
}

// The loop's return: the kept first frame goes out at once, and the spare
// decoding, already past it, takes over.
const BITMAPINFOHEADER* FrameDecoder::serveStart() {
    if (active_->shownPosition() != 0) swapInSpare();
    return reinterpret_cast<const BITMAPINFOHEADER*>(startDib_.data());
}

void FrameDecoder::swapInSpare() {
    primer_->wait();
    // The spare's map is dropped: it decoded only the stream's opening, up to
    // the first frame, which the active decoding had decoded too before the
    // first frame could be kept.
    spare_->useMap(map_.get());
    std::swap(active_, spare_);
    primeSpare();
}

// The worker gets the spare and a copy of the map to itself until the next
// swap waits for it.
void FrameDecoder::primeSpare() {
    *spareMap_ = *map_;
    spare_->useMap(spareMap_.get());
    Decoding* spare = spare_.get();
    primer_->start([spare] { spare->primeAtStart(); });
}

void FrameDecoder::keepStartFrame() {
    if (!startPicture_->buf[0]) return;
    // A failed conversion keeps nothing: the next return decodes instead.
    if (!convert(startPicture_, startDib_)) startDib_.clear();
    av_frame_unref(startPicture_);
}

const BITMAPINFOHEADER* FrameDecoder::present(const Picture& picture) {
    if (picture.position != dibPosition_) {
        dibPosition_ = -1;  // a failed conversion leaves no frame behind
        if (!convert(picture.frame, dib_)) return nullptr;
        dibPosition_ = picture.position;
    }
    return reinterpret_cast<const BITMAPINFOHEADER*>(dib_.data());
}

bool FrameDecoder::convert(const AVFrame* frame, FrameBytes& dib) {
    int width = frame->width, height = frame->height;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    int stride = (width * 3 + 3) & ~3;
    size_t imageSize = static_cast<size_t>(stride) * height;
    dib.resize(sizeof(BITMAPINFOHEADER) + imageSize);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(imageSize);
    std::memcpy(dib.data(), &header, sizeof header);
    scaler_ = sws_getCachedContext(scaler_, width, height, static_cast<AVPixelFormat>(frame->format), width, height,
                                   AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) return false;
    // Bottom-up rows: start at the last row and walk upwards.
    uint8_t* rows = dib.data() + sizeof header;
    uint8_t* target[4] = {rows + static_cast<size_t>(height - 1) * stride, nullptr, nullptr, nullptr};
    int targetStride[4] = {-stride, 0, 0, 0};
    return sws_scale(scaler_, frame->data, frame->linesize, 0, height, target, targetStride) == height;
}

}  // namespace platform::detail

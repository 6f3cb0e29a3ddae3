#include "graphics/tga_loader.h"

#include <cstdlib>

Image::~Image() { std::free(pixels); }

namespace {

constexpr BYTE tgaUncompressedTrueColour = 2;
constexpr BYTE tgaRunLengthTrueColour = 10;
constexpr BYTE tgaTopRowFirst = 0x20;

// The header fields the loader uses, in file order.
struct TgaHeader {
    BYTE idLength;
    BYTE colourMapType;
    BYTE imageType;
    uint32_t width;
    uint32_t height;
    BYTE pixelDepth;
    BYTE descriptor;
};

// The file as a byte stream. A read past the end is not an error: it counts as
// 255, so a short file decodes to opaque white where its data is missing.
class TgaStream {
public:
    explicit TgaStream(crt::FILE* file) : file_(file) {}

    BYTE next() {
        if (atEnd_) return 255;
        int c = crt::fgetc(file_);
        if (c == EOF) {
            // Once at the end, stay there without asking the file again:
            // a big header over a tiny file would otherwise cost billions of calls.
            atEnd_ = true;
            return 255;
        }
        return BYTE(c);
    }

    uint32_t nextWord16() {
        uint32_t low = next();
        return low | uint32_t(next()) << 8;
    }

    void skip(long count) {
        if (!atEnd_) crt::fseek(file_, count, SEEK_CUR);
    }

private:
    crt::FILE* file_;
    bool atEnd_ = false;
};

TgaHeader readHeader(TgaStream& stream) {
    TgaHeader header{};
    header.idLength = stream.next();
    header.colourMapType = stream.next();
    header.imageType = stream.next();
    for (int i = 3; i < 12; ++i) stream.next();  // colour-map fields and origin: ignored
    header.width = stream.nextWord16();
    header.height = stream.nextWord16();
    header.pixelDepth = stream.next();
    header.descriptor = stream.next();
    return header;
}

bool isSupported(const TgaHeader& header) {
    return header.colourMapType == 0 &&
           (header.imageType == tgaUncompressedTrueColour || header.imageType == tgaRunLengthTrueColour);
}

// Translucent pixels are stored matted over white: c * a / 255 + (255 - a).
// This brings the channel back, with the wrap and truncation of 8-bit math.
uint32_t unmatte(uint32_t channel, uint32_t alpha) {
    return ((((channel - (255 - alpha)) & 0xFF) * 255) / alpha) & 0xFF;
}

uint32_t readPixel(TgaStream& stream, bool fourBytes) {
    uint32_t blue = stream.next();
    uint32_t green = stream.next();
    uint32_t red = stream.next();
    uint32_t alpha = fourBytes ? stream.next() : 255;
    if (alpha != 0 && alpha != 255) {
        blue = unmatte(blue, alpha);
        green = unmatte(green, alpha);
        red = unmatte(red, alpha);
    }
    return red << 24 | green << 16 | blue << 8 | alpha;
}

void readUncompressedRow(TgaStream& stream, bool fourBytes, uint32_t* row, uint32_t width) {
    for (uint32_t column = 0; column < width; ++column) row[column] = readPixel(stream, fourBytes);
}

// Each row starts with a new packet. A packet that reaches past the end of its
// row is clipped there: the format forbids packets that span rows, and the row
// loop would begin the next row with a new packet anyway, so the surplus
// pixels are dropped. The surplus values of a raw packet are still read, so
// that the next packet header is taken from where the file has it.
void readRunLengthRow(TgaStream& stream, bool fourBytes, uint32_t* row, uint32_t width) {
    uint32_t column = 0;
    while (column < width) {
        BYTE packet = stream.next();
        uint32_t count = (packet & 0x7F) + 1u;
        if (packet & 0x80) {
            uint32_t value = readPixel(stream, fourBytes);
            for (uint32_t k = 0; k < count && column < width; ++k) row[column++] = value;
        } else {
            for (uint32_t k = 0; k < count; ++k) {
                uint32_t value = readPixel(stream, fourBytes);
                if (column < width) row[column++] = value;
            }
        }
    }
}

void readRows(TgaStream& stream, const TgaHeader& header, Image* image) {
    bool fourBytes = header.pixelDepth == 32;
    bool topRowFirst = (header.descriptor & tgaTopRowFirst) != 0;
    for (uint32_t i = 0; i < header.height; ++i) {
        uint32_t rowIndex = topRowFirst ? i : header.height - 1 - i;
        uint32_t* row = image->pixels + size_t(rowIndex) * header.width;
        if (header.imageType == tgaRunLengthTrueColour)
            readRunLengthRow(stream, fourBytes, row, header.width);
        else
            readUncompressedRow(stream, fourBytes, row, header.width);
    }
}

bool hasTranslucentPixel(const Image* image) {
    size_t count = size_t(image->width) * image->height;
    for (size_t i = 0; i < count; ++i)
        if ((image->pixels[i] & 0xFF) != 255) return true;
    return false;
}

uint32_t* allocatePixels(uint32_t width, uint32_t height) {
    uint64_t count = uint64_t(width) * height;
    if (count > maxTgaPixels) return nullptr;
    // At least one word, so that a 0 x 0 picture is a loaded picture too.
    return static_cast<uint32_t*>(std::malloc(count ? count * sizeof(uint32_t) : sizeof(uint32_t)));
}

}  // namespace

HRESULT loadTga(Image* image, const char* path) {
    crt::FILE* file = crt::fopen(path, "rb");
    if (!file) return E_FAIL;
    TgaStream stream(file);

    TgaHeader header = readHeader(stream);
    if (!isSupported(header)) {
        crt::fclose(file);
        return E_FAIL;
    }
    if (header.idLength != 0) stream.skip(header.idLength);

    image->width = header.width;
    image->height = header.height;
    image->bitsPerPixel = header.pixelDepth;
    image->pixels = allocatePixels(header.width, header.height);
    if (!image->pixels) {
        crt::fclose(file);
        return E_FAIL;
    }

    readRows(stream, header, image);
    crt::fclose(file);
    if (hasTranslucentPixel(image)) image->translucent = 1;
    return S_OK;
}

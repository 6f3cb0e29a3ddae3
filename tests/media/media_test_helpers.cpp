/*
 * Copies a fixture onto the simulated drive, opens one of its streams through AVIFile under the
 * returned Windows path, and turns a decoded frame back into the number it shows.
 */
#include "media/media_test_helpers.h"

#include <filesystem>

#include "support/frame_number.h"

namespace media_test {

std::string placeOnDrive(platform::sim::SimMachine& sim, const std::string& hostFile, const std::string& name) {
    std::filesystem::path folder = std::filesystem::path(sim.driveFolder()) / "media";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(hostFile, folder / name, std::filesystem::copy_options::overwrite_existing);
    return "C:\\media\\" + name;
}

OpenedStream::OpenedStream(const std::string& windowsPath, DWORD type) {
    AVIFileInit();
    openResult = AVIFileOpenA(&file, windowsPath.c_str(), OF_READ, nullptr);
    // The stream is asked for after a successful open, so a failed open leaves streamResult at
    // E_FAIL and checking that one result covers both steps.
    if (openResult == 0) streamResult = AVIFileGetStream(file, &stream, type, 0);
}

OpenedStream::~OpenedStream() {
    if (stream) AVIStreamRelease(stream);
    if (file) AVIFileRelease(file);
    AVIFileExit();
}

int frameNumberOf(const void* packedDib) {
    if (!packedDib) return -1;
    auto* header = static_cast<const BITMAPINFOHEADER*>(packedDib);
    if (header->biBitCount != 24 || header->biCompression != BI_RGB) return -1;
    int width = header->biWidth, height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    auto* pixels = static_cast<const uint8_t*>(packedDib) + header->biSize;
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15, rounded up to 16. A
    // positive height means the bottom row is stored first.
    return readFrameNumber(pixels, width, height, (width * 3 + 3) & ~3, 24, header->biHeight > 0);
}

}  // namespace media_test

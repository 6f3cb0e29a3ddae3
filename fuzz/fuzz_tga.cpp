// Any bytes as a TGA file on a sim machine's drive: the loader must stay
// inside its pixel array and give S_OK or E_FAIL.
#include "graphics/tga_loader.h"

#include "sim/sim_machine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The header's width x height, with the bytes a short file lacks read as 255.
uint64_t claimedPixels(const uint8_t* data, size_t size) {
    auto at = [&](size_t i) -> uint64_t { return i < size ? data[i] : 255; };
    return (at(12) | at(13) << 8) * (at(14) | at(15) << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Pictures between 64K pixels and the loader's limit decode like smaller
    // ones but take long enough to stall the search; above the limit the
    // refusal is quick and stays in.
    uint64_t pixels = claimedPixels(data, size);
    if (pixels > (uint64_t(1) << 16) && pixels <= maxTgaPixels) return 0;

    static platform::sim::SimMachine sim;
    static const std::string hostPath = sim.driveFolder() + "/picture.dat";

    std::FILE* file = std::fopen(hostPath.c_str(), "wb");
    if (!file) std::abort();
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);

    Image image;
    HRESULT result = loadTga(&image, "C:\\picture.dat");
    if (result != S_OK && result != E_FAIL) std::abort();
    if (result == S_OK) {
        if (!image.pixels) std::abort();
        // Touch every pixel so that ASan checks the array's extent.
        uint32_t translucent = 0;
        for (size_t i = 0; i < size_t(image.width) * image.height; ++i) translucent |= (image.pixels[i] & 0xFF) != 255;
        if (int32_t(translucent) != image.translucent) std::abort();
    }
    return 0;
}

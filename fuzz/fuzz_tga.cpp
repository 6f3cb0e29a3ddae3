// Any bytes as a TGA file on a sim machine's drive: the loader must stay
// inside its pixel array and give S_OK or E_FAIL.
#include "graphics/tga_loader.h"

#include "sim/sim_machine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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

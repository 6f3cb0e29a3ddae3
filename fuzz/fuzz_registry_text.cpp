// Any bytes as the registry's text: when they load, saving and loading again
// must give the same tree, every key and value name spelt exactly as before,
// and the same text once more.
#include "registry/registry_text.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::RegistryTree loaded;
    platform::RegistryParseError error;
    if (!platform::parseRegistry(text, loaded, error)) return 0;
    const std::string saved = platform::formatRegistry(loaded);
    platform::RegistryTree reloaded;
    if (!platform::parseRegistry(saved, reloaded, error)) std::abort();
    if (!(reloaded == loaded)) std::abort();
    if (platform::formatRegistry(reloaded) != saved) std::abort();
    return 0;
}

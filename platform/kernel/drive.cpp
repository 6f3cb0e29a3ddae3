#include "kernel/drive.h"

#include <filesystem>

namespace platform {

void Drive::mount(const std::string& hostFolder) {
    std::filesystem::create_directories(hostFolder);
    root_ = hostFolder;
}

}  // namespace platform

#include "kernel/drive.h"

#include <filesystem>

namespace platform {

void Drive::mount(const std::string& hostFolder) {
    std::filesystem::create_directories(hostFolder);
    root_ = hostFolder;
}

// Placeholder until the case-insensitive resolver lands: "C:\\a\\b" maps to
// root/a/b as spelled.
bool Drive::toHostPath(const std::string& windowsPath, std::string& hostPath) {
    std::string path = windowsPath;
    if (path.size() >= 2 && path[1] == ':') path = path.substr(2);
    for (char& c : path)
        if (c == '\\') c = '/';
    hostPath = root_ + (path.empty() || path[0] != '/' ? "/" : "") + path;
    return true;
}

}  // namespace platform

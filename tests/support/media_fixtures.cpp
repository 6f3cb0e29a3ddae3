#include "support/media_fixtures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

namespace {

namespace fs = std::filesystem;

// Identifies the generator's build, so that a rebuilt generator makes fresh
// fixtures.
std::string generatorStamp() {
    struct stat info {};
    if (stat(MIREVAL_MEDIAGEN, &info) != 0) return "missing";
    return std::to_string(info.st_size) + "-" + std::to_string(info.st_mtime);
}

std::string cacheKey(const std::string& args) {
    size_t hash = std::hash<std::string>{}(args + "|" + generatorStamp());
    char text[32];
    std::snprintf(text, sizeof text, "%016zx", hash);
    return text;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Makes the fixture in a private scratch place, then moves it into the cache
// in one step, so that a parallel process sees it whole or not at all.
std::string generate(const std::string& args) {
    std::string kind = args.substr(0, args.find(' '));
    std::string options = kind.size() < args.size() ? args.substr(kind.size()) : "";
    fs::path root = fs::temp_directory_path() / ("mireval-media-" + std::to_string(getuid()));
    fs::path entry = root / cacheKey(args);
    std::string name = (kind == "demo" || kind == "kit") ? kind : kind + ".avi";
    fs::path result = entry / name;
    std::error_code error;
    if (fs::exists(result, error)) return result.string();

    fs::create_directories(root, error);
    fs::path scratch = root / ("scratch-" + std::to_string(getpid()) + "-" + cacheKey(args));
    fs::remove_all(scratch, error);
    fs::create_directories(scratch, error);
    std::string command = quoted(MIREVAL_MEDIAGEN) + " " + kind + " " + quoted((scratch / name).string()) + options;
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "mediaFixture: \"%s\" failed\n", command.c_str());
        fs::remove_all(scratch, error);
        return "";
    }
    fs::rename(scratch, entry, error);  // fails harmlessly when another process won
    fs::remove_all(scratch, error);
    return fs::exists(result, error) ? result.string() : "";
}

}  // namespace

std::string mediaFixture(const std::string& args) {
    static std::mutex lock;
    static std::map<std::string, std::string> made;
    std::lock_guard<std::mutex> guard(lock);
    auto found = made.find(args);
    if (found != made.end()) return found->second;
    std::string path = generate(args);
    if (!path.empty()) made[args] = path;
    return path;
}

#include "desktop/settings/monitor_choice.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::desktop {

namespace {

// A choice is a short word: the file's first line is looked for in this
// much of its start, so that a huge file without a line break costs no
// more than a small one.
constexpr size_t readPrefix = 256;
// A bad word is quoted up to this length, then cut.
constexpr size_t quotedLength = 40;

// The first line of the file, from its first readPrefix bytes at most;
// false when it cannot be opened or is empty.
bool readFirstLine(const std::string& path, std::string& line) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char start[readPrefix];
    size_t got = 0;
    while (got < sizeof start) {
        const ssize_t n = ::read(fd, start + got, sizeof start - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got == 0) return false;
    line.assign(start, got);
    line = line.substr(0, line.find('\n'));
    return true;
}

std::string quoted(const std::string& word) {
    if (word.size() <= quotedLength) return "\"" + word + "\"";
    return "\"" + word.substr(0, quotedLength) + "...\" (cut)";
}

std::string trimmed(const std::string& text) {
    const char* blank = " \t\r\n";
    const size_t first = text.find_first_not_of(blank);
    // Text of blanks alone stops here, since substr() throws when it starts at npos.
    if (first == std::string::npos) return {};
    // For " all\r" the first kept index is 1 and the last 3, so 3 - 1 + 1 = 3 characters remain.
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

std::optional<MonitorChoice> fromSource(const std::string& word, const std::string& source) {
    auto choice = parseMonitorChoice(word);
    if (!choice)
        std::fprintf(stderr, "mireval: %s says %s, which is neither all nor primary; not taken\n", source.c_str(),
                     quoted(word).c_str());
    return choice;
}

}  // namespace

std::optional<MonitorChoice> parseMonitorChoice(const std::string& word) {
    const std::string plain = trimmed(word);
    if (plain == "all") return MonitorChoice::all;
    if (plain == "primary") return MonitorChoice::primary;
    return std::nullopt;
}

const char* monitorChoiceName(MonitorChoice choice) { return choice == MonitorChoice::all ? "all" : "primary"; }

std::string monitorChoiceFile(const std::string& machineFolder) { return machineFolder + "/monitors.txt"; }

MonitorChoice monitorChoice(const std::string& machineFolder) {
    if (const char* named = std::getenv("MIREVAL_MONITORS"); named && *named)
        if (auto choice = fromSource(named, "MIREVAL_MONITORS")) return *choice;
    if (machineFolder.empty()) return MonitorChoice::all;
    const std::string path = monitorChoiceFile(machineFolder);
    std::string line;
    if (readFirstLine(path, line))
        if (auto choice = fromSource(line, path)) return *choice;
    return MonitorChoice::all;
}

bool storeMonitorChoice(const std::string& machineFolder, MonitorChoice choice, std::string& why) {
    const std::string path = monitorChoiceFile(machineFolder);
    const std::string temporary = path + ".new";
    // A link in the temporary file's place is not written through.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    FILE* out = fd < 0 ? nullptr : ::fdopen(fd, "w");
    if (!out) {
        why = temporary + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    const bool written = std::fprintf(out, "%s\n", monitorChoiceName(choice)) > 0;
    if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        why = path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::desktop

/*
 * Reads and stores the machine's choice of monitors. Reading asks the environment variable, then
 * the file's first line, and ends at `all`; a word that does not parse gives way to the next
 * source. Storing writes a second file and renames it over the first, so a reader meets either the
 * old word or the new one.
 */
#include "desktop/settings/monitor_choice.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace platform::desktop {

namespace {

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
        std::fprintf(stderr, "mireval: %s says \"%s\", which is neither all nor primary; not taken\n", source.c_str(),
                     word.c_str());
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
    // A variable set to nothing counts as unset and is not reported.
    if (const char* named = std::getenv("MIREVAL_MONITORS"); named && *named)
        if (auto choice = fromSource(named, "MIREVAL_MONITORS")) return *choice;
    if (machineFolder.empty()) return MonitorChoice::all;
    const std::string path = monitorChoiceFile(machineFolder);
    std::ifstream file(path);
    std::string line;
    // An empty file gives no line and falls to the default silently, but a blank first line is
    // reported as a wrong word.
    if (file && std::getline(file, line))
        if (auto choice = fromSource(line, path)) return *choice;
    return MonitorChoice::all;
}

bool storeMonitorChoice(const std::string& machineFolder, MonitorChoice choice, std::string& why) {
    const std::string path = monitorChoiceFile(machineFolder);
    // Kept in the same folder because rename() cannot cross file systems.
    const std::string temporary = path + ".new";
    FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out) {
        why = temporary + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fprintf(out, "%s\n", monitorChoiceName(choice)) > 0;
    // fclose() stands first so that the file is closed even after a failed write; it also flushes,
    // so a full disk may show up only here.
    if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        why = path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::desktop

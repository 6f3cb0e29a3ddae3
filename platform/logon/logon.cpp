/*
 * Carries out the file deletions queued for the next logon and reports what it did with each
 * registry value. runLogon() passes every value through deletionTarget(), which either yields one
 * checked path or refuses. An accepted value is removed and its file deleted through the machine's
 * own Windows calls, while a refused one stays in the key and is logged.
 */
#include "logon/logon.h"

#include <cctype>
#include <cstring>
#include <sstream>

#include "kernel/debug_output.h"
#include "kernel/drive.h"
#include "registry/registry.h"
#include "win/files.h"
#include "win/registry.h"

namespace platform {

namespace {

constexpr char runOnceKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// Only word is folded to lower case, so expected must be given in lower case.
bool sameWord(const std::string& word, const char* expected) {
    if (word.size() != std::strlen(expected)) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(word[i])) != expected[i]) return false;
    return true;
}

// Stops at the first zero byte or at the end of the data, as a stored string need not be
// terminated.
std::string textOf(const RegistryValue& value) {
    const auto* bytes = reinterpret_cast<const char*>(value.data.data());
    return std::string(bytes, strnlen(bytes, value.data.size()));
}

// The file that a command "command /c del PATH" deletes; false for any
// other command.
bool deletionTarget(const RegistryValue& value, std::string& path) {
    if (value.type != REG_SZ) return false;
    std::istringstream words(textOf(value));
    std::string command, option, verb, target, more;
    // Exactly four words pass. A path with a blank in it splits into a fifth word and the whole
    // command is refused.
    if (!(words >> command >> option >> verb >> target) || (words >> more)) return false;
    if (!sameWord(command, "command") || !sameWord(option, "/c") || !sameWord(verb, "del")) return false;
    // More than three characters means that something follows the root, so "C:\" alone is refused.
    const bool onDriveC = target.size() > 3 && (target[0] == 'C' || target[0] == 'c') && target[1] == ':' &&
                          target[2] == '\\';
    if (!onDriveC || target.find_first_of("*?\"") != std::string::npos) return false;
    if (machine().service<Drive>().resolve(target).status == ResolvedPath::Status::Invalid) return false;
    path = target;
    return true;
}

void removeValue(const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, runOnceKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, name.c_str());
    RegCloseKey(key);
}

}  // namespace

LogonReport runLogon() {
    LogonReport report;
    for (const auto& [name, value] : machine().service<Registry>().values(HKEY_CURRENT_USER, runOnceKey)) {
        std::string path;
        if (!deletionTarget(value, path)) {
            machine().service<DebugOutput>().write("logon: RunOnce value \"" + name +
                                                   "\" is not a file deletion on drive C:; left in place, not run\n");
            report.leftAlone.push_back(name);
            continue;
        }
        // As Windows does, the value goes before its command runs.
        removeValue(name);
        DeleteFileA(path.c_str());
        // The result of the deletion is not looked at: the name is listed as run even if the file
        // was missing.
        report.ran.push_back(name);
    }
    return report;
}

}  // namespace platform

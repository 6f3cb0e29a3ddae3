/*
 * Installs and removes a per-machine copy of the starter, together with the desktop entry that
 * launches it at login. Both directions build the starter path and its quoted form with the same
 * helpers, because removal recognises its own entry by searching for that exact text. There is one
 * entry per user, so installing for a second machine replaces the first machine's entry. New files
 * are written under a temporary name and then renamed over the old ones.
 */
#include "autostart.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "resources/product.h"

namespace setup {

namespace {

namespace fs = std::filesystem;

constexpr char starterName[] = "mireval-starter";
constexpr char entryName[] = "mireval-starter.desktop";

std::string autostartFolder() {
    // An empty XDG_CONFIG_HOME counts as unset.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/autostart";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/autostart";
}

// One argument of an Exec line: quoted, with the characters the desktop
// entry format reserves inside quotes escaped, then the backslashes of the
// escapes escaped again as the format's strings want, and % doubled.
std::string execArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        // For example, a$5% is written as "a\\$5%%", including the quotes.
        if (c == '"' || c == '`' || c == '$') quoted.append("\\\\").push_back(c);
        else if (c == '\\') quoted += "\\\\\\\\";
        else if (c == '%') quoted += "%%";
        else quoted += c;
    }
    return quoted + "\"";
}

bool copyStarter(const std::string& from, const std::string& to, std::string& error) {
    // The temporary sits in the target's folder, so the rename stays on one file system and can
    // replace a starter that is running, where writing into the program in place would be refused.
    const std::string temporary = to + ".setup-new";
    std::error_code failure;
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, failure);
    if (!failure) fs::permissions(temporary, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec, failure);
    if (!failure) fs::rename(temporary, to, failure);
    if (failure) {
        // Reusing failure loses the first cause, but the message names only the paths.
        fs::remove(temporary, failure);
        error = "cannot copy the starter " + from + " to " + to;
        return false;
    }
    return true;
}

std::string installedStarter(const std::string& machineFolder) {
    std::error_code failure;
    // The path is made absolute because the login session has another working directory. From
    // /work, "a/../box" gives /work/box/mireval-starter.
    return fs::absolute(machineFolder, failure).lexically_normal().string() + "/" + starterName;
}

}  // namespace

std::vector<std::string> removeStarter(const std::string& machineFolder) {
    std::vector<std::string> removed;
    const std::string starter = installedStarter(machineFolder);
    const std::string entryPath = autostartFolder() + "/" + entryName;
    std::ifstream entry(entryPath);
    const std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
    std::error_code failure;
    // The closing quote and the space are part of the match, so an entry for another machine's
    // starter stays. A missing entry reads as empty text and does not match.
    if (text.find("Exec=" + execArgument(starter) + " ") != std::string::npos && fs::remove(entryPath, failure))
        removed.push_back(entryPath);
    // The copy goes even when the entry was kept. remove returns false for a missing file, so only
    // paths really deleted are listed.
    if (fs::remove(starter, failure)) removed.push_back(starter);
    return removed;
}

std::string starterBesideSetup() {
    std::error_code failure;
    // This link leads to the running executable wherever it was started from; if it cannot be
    // read, the bare name is left, relative to the working directory.
    const fs::path self = fs::canonical("/proc/self/exe", failure);
    return failure ? std::string(starterName) : (self.parent_path() / starterName).string();
}

bool installStarter(const std::string& starterHostPath, const std::string& machineFolder, std::string& entryPath,
                    std::string& error) {
    std::error_code failure;
    if (!fs::is_regular_file(starterHostPath, failure)) {
        error = "the starter " + starterHostPath + " is not a file";
        return false;
    }
    const std::string folder = fs::absolute(machineFolder, failure).lexically_normal().string();
    const std::string installed = installedStarter(machineFolder);
    // The starter goes in before the entry, so a failed copy does not leave a new entry pointing
    // at nothing.
    if (!copyStarter(starterHostPath, installed, error)) return false;

    // The result is not tested here: without the folder, the write below fails and reports the
    // error.
    fs::create_directories(autostartFolder(), failure);
    entryPath = autostartFolder() + "/" + entryName;
    const std::string temporary = entryPath + ".setup-new";
    {
        std::ofstream entry(temporary, std::ios::trunc);
        // removeStarter looks for the Exec text up to the space before --machine, so a change to
        // that line must be made there too.
        entry << "[Desktop Entry]\n"
              << "Type=Application\n"
              << "Name=" << product::name << " idle starter\n"
              << "Comment=Starts the " << product::name << " screen saver after the idle time\n"
              << "Exec=" << execArgument(installed) << " --machine " << execArgument(folder) << "\n"
              << "Terminal=false\n"
              << "NoDisplay=true\n";
        // Flushing brings out write errors, such as a full disk, before the old entry is replaced.
        if (!entry.flush()) {
            error = "cannot write the autostart entry " + temporary;
            return false;
        }
    }
    fs::rename(temporary, entryPath, failure);
    if (failure) {
        fs::remove(temporary, failure);
        error = "cannot write the autostart entry " + entryPath;
        return false;
    }
    return true;
}

}  // namespace setup

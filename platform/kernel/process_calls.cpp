// The program's command line and module, and the start of other programs.
#include <strings.h>

#include <cstring>
#include <string>

#include "kernel/process.h"
#include "kernel/kernel_objects.h"

namespace {

// Stands for a program started by the host: the machine does not follow it,
// so it counts as ended at once.
class ProcessObject : public platform::KernelObject {
public:
    bool signalled() const override { return true; }
};

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

LPSTR WINAPI GetCommandLineA() { return platform::machine().service<platform::Process>().commandLine.data(); }

// The program's own module, by no name or by its file name (with or without
// its extension, as Windows accepts); there are no other modules to find.
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    if (!moduleName) return platform::programInstance();
    const std::string self = baseName(platform::machine().service<platform::Process>().modulePath);
    const std::string asked = baseName(moduleName);
    const size_t dot = self.find_last_of('.');
    if (sameName(asked, self) || (dot != std::string::npos && sameName(asked, self.substr(0, dot))))
        return platform::programInstance();
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

BOOL WINAPI CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                           BOOL, DWORD, LPVOID, LPCSTR, LPSTARTUPINFOA startupInfo,
                           LPPROCESS_INFORMATION processInformation) {
    if (!startupInfo || !processInformation || (!applicationName && !commandLine)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string line = commandLine ? commandLine : "";
    if (applicationName)
        line = line.empty() ? applicationName : std::string("\"").append(applicationName).append("\" ").append(line);
    if (!platform::machine().host().shell->startProcess(line)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    auto& objects = platform::machine().service<platform::KernelObjects>();
    processInformation->hProcess = objects.add(std::make_shared<ProcessObject>());
    processInformation->hThread = objects.add(std::make_shared<ProcessObject>());
    processInformation->dwProcessId = objects.newThreadId();
    processInformation->dwThreadId = objects.newThreadId();
    return TRUE;
}

// The test programs' main: each test case runs in a process of its own.
//
// The saver keeps its run-wide state in process-wide instances that start
// zeroed, as a real process starts them, and has no reset. So a test program
// run by hand lists the cases its filter selects and runs each in a child
// process of itself (several at a time), exactly as ctest does. A child, a
// listing, a death test's child and a run of a single case run in-process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char childMarker[] = "MIREVAL_TEST_CHILD";

struct Child {
    std::string name;
    pid_t pid = -1;
    std::string outputPath;
};

std::string selfPath() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return length > 0 ? std::string(path.data(), static_cast<size_t>(length)) : std::string();
}

// Runs this program with `arguments` and its output into `outputPath`.
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments, const std::string& outputPath) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    std::FILE* output = std::fopen(outputPath.c_str(), "w");
    if (output) {
        dup2(fileno(output), STDOUT_FILENO);
        dup2(fileno(output), STDERR_FILENO);
    }
    setenv(childMarker, "1", 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

std::string readFile(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

// "Suite." lines followed by "  Case  # GetParam() = ..." lines.
std::vector<std::string> parseListing(const std::string& listing) {
    std::vector<std::string> names;
    std::string suite;
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        if (end == std::string::npos) end = listing.size();
        std::string line = listing.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        if (line[0] != ' ') {
            suite = line.substr(0, line.find(' '));
            continue;
        }
        const size_t first = line.find_first_not_of(' ');
        const size_t last = line.find(' ', first);
        names.push_back(suite + line.substr(first, last == std::string::npos ? std::string::npos : last - first));
    }
    return names;
}

bool runsInProcess() {
    return std::getenv(childMarker) || GTEST_FLAG_GET(list_tests) || !GTEST_FLAG_GET(internal_run_death_test).empty();
}

// Every argument but the filter, which each child gets its own of.
std::vector<std::string> passedOn(const std::vector<std::string>& original) {
    std::vector<std::string> kept;
    for (size_t i = 1; i < original.size(); ++i)
        if (original[i].rfind("--gtest_filter", 0) != 0) kept.push_back(original[i]);
    return kept;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> original(argv, argv + argc);
    testing::InitGoogleTest(&argc, argv);
    if (runsInProcess()) return RUN_ALL_TESTS();

    const std::string program = selfPath();
    char folderPattern[] = "/tmp/mireval-tests-XXXXXX";
    if (program.empty() || !mkdtemp(folderPattern)) return RUN_ALL_TESTS();
    const std::string folder = folderPattern;

    std::vector<std::string> listArguments = passedOn(original);
    listArguments.push_back("--gtest_filter=" + GTEST_FLAG_GET(filter));
    listArguments.push_back("--gtest_list_tests");
    int status = 0;
    waitpid(spawn(program, listArguments, folder + "/listing"), &status, 0);
    const std::vector<std::string> names = parseListing(readFile(folder + "/listing"));
    if (names.size() <= 1) {
        std::remove((folder + "/listing").c_str());
        rmdir(folder.c_str());
        return RUN_ALL_TESTS();
    }

    const size_t jobs = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Child> running;
    std::vector<std::string> failed;
    size_t next = 0;
    std::printf("[==========] %zu tests, each in its own process, %zu at a time\n", names.size(), jobs);
    while (next < names.size() || !running.empty()) {
        while (next < names.size() && running.size() < jobs) {
            Child child{names[next], -1, folder + "/case" + std::to_string(next)};
            std::vector<std::string> arguments = passedOn(original);
            arguments.push_back("--gtest_filter=" + child.name);
            child.pid = spawn(program, arguments, child.outputPath);
            running.push_back(child);
            ++next;
        }
        const pid_t ended = wait(&status);
        auto found = std::find_if(running.begin(), running.end(), [&](const Child& c) { return c.pid == ended; });
        if (found == running.end()) continue;
        const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const std::string output = readFile(found->outputPath);
        // A case that GTEST_SKIP()s passes; its own output says so.
        if (passed) {
            std::printf("[       OK ] %s\n", found->name.c_str());
        } else {
            std::printf("%s", output.c_str());
            std::printf("[  FAILED  ] %s (%s %d)\n", found->name.c_str(),
                        WIFEXITED(status) ? "exit code" : "signal",
                        WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
            failed.push_back(found->name);
        }
        std::fflush(stdout);
        std::remove(found->outputPath.c_str());
        running.erase(found);
    }
    std::remove((folder + "/listing").c_str());
    rmdir(folder.c_str());

    std::printf("[==========] %zu tests ran.\n[  PASSED  ] %zu tests.\n", names.size(), names.size() - failed.size());
    if (!failed.empty()) {
        std::printf("[  FAILED  ] %zu tests, listed below:\n", failed.size());
        for (const std::string& name : failed) std::printf("[  FAILED  ] %s\n", name.c_str());
    }
    return failed.empty() ? 0 : 1;
}

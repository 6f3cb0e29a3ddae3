// A private X server (Xvfb) for a test that needs one: started on a free
// display number, named in $DISPLAY for the test's lifetime, stopped after.
// It keeps its settings when its last client goes (-noreset).
#pragma once

#include <string>
#include <sys/types.h>

namespace testing_support {

class PrivateXServer {
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // False when no X server could be started (Xvfb missing).
    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string previous_;
    bool hadPrevious_ = false;
};

}  // namespace testing_support

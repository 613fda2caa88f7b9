#pragma once
// Runs a program as a child process for whole-process tests: in a chosen working
// directory, with extra environment variables, its standard output captured,
// and every wait bounded so that a hanging child fails the test instead of
// hanging it.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

class ChildProcess {
public:
    // Starts `program` with no arguments in `workDir`; `env` entries are set
    // (an empty value unsets the variable; an LD_PRELOAD entry comes before the
    // library that a leak-checking build preloads anyway).
    ChildProcess(const std::string& program, const std::string& workDir,
        const std::vector<std::pair<std::string, std::string>>& env);
    ~ChildProcess();

    bool started() const { return pid > 0; }
    pid_t id() const { return pid; }

    // Waits up to `seconds` for the child to exit. True if it exited; then
    // exitStatus() and output() are final. A child still running is killed.
    bool wait(double seconds);
    // Waits up to `seconds` until `text` shows in what the child wrote to
    // standard output or standard error so far. False if the time runs out or
    // the child exits without writing it; the child is left running.
    bool waitForText(const std::string& text, double seconds);
    // True while the child has not exited.
    bool running();

    // The exit status, or -1 if the child was ended by a signal.
    int exitStatus() const { return status; }
    // Everything the child wrote to standard output (and standard error, kept apart).
    const std::string& output() const { return out; }
    const std::string& errors() const { return err; }

private:
    void drain(double seconds);

    pid_t pid = -1;
    int outFd = -1;
    int errFd = -1;
    int status = -1;
    bool exited = false;
    std::string out;
    std::string err;
};

// A private X server (Xvfb -noreset) on a free display, for tests that send
// key presses to a window and must not see the windows of other test programs.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    // ":N", or empty if the server did not start.
    const std::string& name() const { return display; }

private:
    pid_t pid = -1;
    std::string display;
};

// Runs a shell command with DISPLAY set to `display`; returns its standard output.
std::string runWithDisplay(const std::string& display, const std::string& command);

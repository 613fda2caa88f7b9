/*
 * Starts child processes and a private X server, with every wait bounded by a monotonic clock.
 * ChildProcess forks, wires the child's standard output and error to two pipes and execs the
 * program. The parent collects both streams through drain(), which wait() and waitForText() call
 * in 50 ms slices while running() checks for the child's exit with waitpid. PrivateDisplay runs
 * Xvfb and learns its display number through a pipe, and runWithDisplay() runs a shell command
 * against a chosen display.
 */
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// CLOCK_MONOTONIC does not jump with wall-clock changes, so deadlines computed from it hold.
double nowSeconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::string& workDir,
    const std::vector<std::pair<std::string, std::string>>& env)
{
    int outPipe[2];
    int errPipe[2];
    // On a pipe failure pid stays -1, so started() is false and both wait() and the destructor do
    // nothing.
    if (pipe(outPipe) != 0)
        return;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return;
    }
    pid = fork();
    if (pid == 0) {
        // A test program that is killed (a timeout) takes its child with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Descriptors 1 and 2 become the pipes' write ends. The original descriptors are closed,
        // leaving only these copies.
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        // In a leak-checking build the demo gets a library that runs the leak
        // check before SDL_Quit tears down the GL driver. It comes before the
        // sanitizer runtime in the load order, which the runtime is told to accept.
        if (DEMO_CHILD_PRELOAD[0]) {
            setenv("LD_PRELOAD", DEMO_CHILD_PRELOAD, 1);
            const char* options = getenv("ASAN_OPTIONS");
            std::string asan = options ? options : "";
            setenv(
                "ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0").c_str(), 1);
        }
        // Caller entries come after the preload setup, so they override it. An LD_PRELOAD entry is
        // kept in front of the built-in library instead of replacing it: a value libx.so becomes
        // libx.so, a colon, then the preload path.
        for (const auto& kv : env) {
            if (kv.second.empty())
                unsetenv(kv.first.c_str());
            else if (kv.first == "LD_PRELOAD" && DEMO_CHILD_PRELOAD[0])
                setenv("LD_PRELOAD", (kv.second + ":" + DEMO_CHILD_PRELOAD).c_str(), 1);
            else
                setenv(kv.first.c_str(), kv.second.c_str(), 1);
        }
        // Exit codes 126 and 127 mark a working directory that could not be entered and a program
        // that could not be started.
        if (chdir(workDir.c_str()) != 0)
            _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes its write ends, so reads see end of file once the child and anything it
    // started have closed theirs.
    close(outPipe[1]);
    close(errPipe[1]);
    outFd = outPipe[0];
    errFd = errPipe[0];
    // A failed fork leaves pid negative and both read ends closed, so nothing is drained.
    if (pid < 0) {
        close(outFd);
        close(errFd);
        outFd = errFd = -1;
    }
}

ChildProcess::~ChildProcess()
{
    // A child that was never reaped is killed and then reaped, so no zombie outlives the object.
    if (pid > 0 && !exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (outFd >= 0)
        close(outFd);
    if (errFd >= 0)
        close(errFd);
}

void ChildProcess::drain(double seconds)
{
    // 0.05 seconds becomes a 50 ms poll.
    int timeoutMs = static_cast<int>(seconds * 1000);
    if (outFd < 0 && errFd < 0) {
        // Both pipes are closed: just let the time pass.
        poll(nullptr, 0, timeoutMs);
        return;
    }
    // poll skips a negative descriptor, so a stream already closed is not watched.
    struct pollfd fds[2] = { { outFd, POLLIN, 0 }, { errFd, POLLIN, 0 } };
    int n = poll(fds, 2, timeoutMs);
    if (n <= 0)
        return;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        // POLLHUP and POLLERR are read too. The read then returns 0 or fails, which closes that
        // end and marks it -1, so later calls stop watching it.
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        int& fd = (i == 0) ? outFd : errFd;
        // At most 4096 bytes per stream per call; callers loop to collect more.
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            (i == 0 ? out : err).append(buffer, static_cast<size_t>(got));
        } else {
            close(fd);
            fd = -1;
        }
    }
}

bool ChildProcess::running()
{
    if (pid <= 0 || exited)
        return false;
    int raw = 0;
    // WNOHANG reaps an exited child without blocking. Once exited is set, later calls return false
    // without asking again.
    pid_t r = waitpid(pid, &raw, WNOHANG);
    if (r == pid) {
        exited = true;
        // Only a normal exit gives a status; a death by signal is recorded as -1.
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return false;
    }
    return true;
}

bool ChildProcess::waitForText(const std::string& text, double seconds)
{
    double deadline = nowSeconds() + seconds;
    for (;;) {
        if (out.find(text) != std::string::npos || err.find(text) != std::string::npos)
            return true;
        if (!running()) {
            // Collect what is left in the pipes, then look once more.
            wait(0);
            return out.find(text) != std::string::npos || err.find(text) != std::string::npos;
        }
        // The deadline is checked before each 50 ms slice, so the wait can run about one slice
        // past it.
        if (nowSeconds() >= deadline)
            return false;
        drain(0.05);
    }
}

bool ChildProcess::wait(double seconds)
{
    if (pid <= 0)
        return false;
    double deadline = nowSeconds() + seconds;
    while (running() && nowSeconds() < deadline)
        drain(0.05);
    // On timeout the child is killed and reaped, and status -1 records that it did not exit on its
    // own.
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        exited = true;
        status = -1;
        return false;
    }
    // Collect what is left in the pipes once the child is gone.
    for (int i = 0; i < 100; ++i) {
        size_t before = out.size() + err.size();
        drain(0.01);
        if (out.size() + err.size() == before)
            break;
    }
    return true;
}

PrivateDisplay::PrivateDisplay()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        std::string fd = std::to_string(fds[1]);
        // -displayfd makes Xvfb pick a free display itself and write its number to the given
        // descriptor. -noreset keeps the server from resetting when its last client disconnects.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-noreset",
            "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Closing the parent's write end lets the read below see end of file if Xvfb exits without
    // writing.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    // Xvfb writes its display number to the descriptor once it accepts clients.
    std::string number;
    struct pollfd p = { fds[0], POLLIN, 0 };
    double deadline = nowSeconds() + 20;
    // Reads one byte at a time until a newline or end of file, giving up after 20 seconds. The
    // bytes 5 and newline, for example, give the name :5.
    while (nowSeconds() < deadline) {
        if (poll(&p, 1, 100) > 0) {
            char c;
            ssize_t got = read(fds[0], &c, 1);
            if (got <= 0 || c == '\n')
                break;
            number += c;
        }
    }
    close(fds[0]);
    if (!number.empty())
        display = ":" + number;
}

PrivateDisplay::~PrivateDisplay()
{
    // SIGTERM ends the server, and waitpid reaps it before the object is gone.
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

std::string runWithDisplay(const std::string& display, const std::string& command)
{
    // The command runs through the shell via popen, with DISPLAY set for that command alone by the
    // assignment in front of it.
    std::string full = "DISPLAY=" + display + " " + command;
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe)
        return std::string();
    std::string result;
    char buffer[256];
    // Output is read in pieces of up to 255 characters until end of file. An empty result can also
    // mean that popen failed.
    while (fgets(buffer, sizeof buffer, pipe))
        result += buffer;
    pclose(pipe);
    return result;
}

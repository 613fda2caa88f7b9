// The end on a lost display and SIGPIPE: endOnDisplayLoss() lets a write to a
// broken connection fail with EPIPE (so that Xlib, not the signal, ends the
// run) without ignoring SIGPIPE, which every program the demo starts would
// inherit. The end itself, on a display that goes away, is Demo_test's
// DemoDisplayLoss.

#include "DisplayLoss.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

typedef void (*Handler)(int);

void programsOwnHandler(int) { }

struct Disposition {
    const char* name;
    // SIGPIPE's disposition before endOnDisplayLoss().
    Handler before;
    // How a program started afterwards sees SIGPIPE: ended by it (its default
    // action) or not (ignored).
    bool childEndedBySignal;
};

class SigPipeDisposition : public ::testing::TestWithParam<Disposition> {
protected:
    void SetUp() override { setDisposition(GetParam().before); }
    void TearDown() override { setDisposition(SIG_DFL); }

    static void setDisposition(Handler handler)
    {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        ASSERT_EQ(sigaction(SIGPIPE, &action, nullptr), 0);
    }

    static Handler currentHandler()
    {
        struct sigaction current = {};
        sigaction(SIGPIPE, nullptr, &current);
        return current.sa_handler;
    }

    // Starts a shell that sends itself SIGPIPE: a shell that finds the signal
    // ignored when it starts keeps it ignored and exits with 0. True if the
    // shell was ended by SIGPIPE.
    static bool childEndedBySigPipe()
    {
        const pid_t child = fork();
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", "kill -s PIPE $$; exit 0", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        EXPECT_GT(child, 0);
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE;
    }
};

TEST_P(SigPipeDisposition, AProgramStartedLaterSeesSigPipeAsBefore)
{
    endOnDisplayLoss();
    EXPECT_EQ(childEndedBySigPipe(), GetParam().childEndedBySignal);
}

TEST_P(SigPipeDisposition, AWriteToAClosedPipeFailsWithEpipe)
{
    endOnDisplayLoss();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const char byte = 0;
    errno = 0;
    EXPECT_EQ(write(ends[1], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(ends[1]);
    EXPECT_NE(currentHandler(), SIG_DFL);
    if (GetParam().before != SIG_DFL) {
        EXPECT_EQ(currentHandler(), GetParam().before) << "a disposition set before was replaced";
    }
}

const Disposition DISPOSITIONS[] = {
    { "Default", SIG_DFL, true },
    { "InheritedIgnored", SIG_IGN, false },
    { "ProgramsOwnHandler", programsOwnHandler, true },
};

INSTANTIATE_TEST_SUITE_P(DisplayLoss, SigPipeDisposition, ::testing::ValuesIn(DISPOSITIONS),
    [](const ::testing::TestParamInfo<Disposition>& info) { return std::string(info.param.name); });

} // namespace

#pragma once
// Kill tests: a forked child runs the code under test and dies (or is killed) at a chosen moment; the test
// then reads what the child left on disk. The child never returns into the test runner.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace gdtest {

// Runs `body` in a forked child, which ends with _exit(`exitCode`) when `body` returns (so a child that
// should have been killed shows as exited). Answers the child's wait status; -1, with a test failure, when
// the fork or the wait fails. Buffered output is flushed first so the child does not write it again.
inline int statusOfChild(const std::function<void()>& body, int exitCode = 3) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    EXPECT_GE(pid, 0) << "fork failed";
    if (pid < 0) return -1;
    if (pid == 0) {
        body();
        ::_exit(exitCode);
    }
    int status = 0;
    const pid_t reaped = ::waitpid(pid, &status, 0);
    EXPECT_EQ(reaped, pid);
    return reaped == pid ? status : -1;
}

// Whether a wait status is a death by SIGKILL; else how the child ended.
inline ::testing::AssertionResult killedBySigkill(int status) {
    if (status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return ::testing::AssertionSuccess();
    if (status != -1 && WIFEXITED(status))
        return ::testing::AssertionFailure() << "the child exited with " << WEXITSTATUS(status);
    if (status != -1 && WIFSIGNALED(status))
        return ::testing::AssertionFailure() << "the child died of signal " << WTERMSIG(status);
    return ::testing::AssertionFailure() << "no child status (" << status << ")";
}

// The child's side of killWhenReady: tell() says once that the work is under way.
class ReadySignal {
public:
    explicit ReadySignal(int fd) : fd_(fd) {}
    void tell() {
        if (told_) return;
        const char c = 1;
        if (::write(fd_, &c, 1) != 1) ::_exit(3);
        told_ = true;
    }

private:
    int fd_;
    bool told_ = false;
};

// Runs `work` in a forked child that never returns (it loops until killed and calls ready.tell() once it is
// under way); waits for that, lets it go on for `after`, kills it with SIGKILL and reaps it. Fatal failures
// when a step fails or the child died otherwise; call it under ASSERT_NO_FATAL_FAILURE.
inline void killWhenReady(const std::function<void(ReadySignal& ready)>& work, std::chrono::milliseconds after) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        ReadySignal ready(fds[1]);
        work(ready);
        ::_exit(4);  // the work must not end
    }
    ::close(fds[1]);
    char c = 0;
    const ssize_t got = ::read(fds[0], &c, 1);
    ::close(fds[0]);
    if (got != 1) {  // never left running behind a failed test
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ASSERT_EQ(got, 1) << "the child did not get under way";
    std::this_thread::sleep_for(after);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(killedBySigkill(status));
}

}  // namespace gdtest

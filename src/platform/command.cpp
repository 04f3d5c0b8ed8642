// Commands the user runs; see command.h.
//
// The pipe's end that quv writes is closed on exec, so the command sees the
// end of its input once quv closes it. The signal dispositions quv changes
// for the run are put back, in quv and in the child, exactly as they were.
#include "platform/command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

/// Signals quv hands to the command while it runs, and what quv does with
/// them meanwhile: ignores the keyboard's interrupt and quit, stops with the
/// command at the suspend key, and writes into a pipe that may have closed.
struct Handover {
    int signal;           ///< the signal
    void (*during)(int);  ///< quv's disposition while the command runs
};

const Handover Handovers[] = {
    {SIGINT, SIG_IGN}, {SIGQUIT, SIG_IGN}, {SIGTSTP, SIG_DFL}, {SIGPIPE, SIG_IGN}};
constexpr int HandoverCount = sizeof Handovers / sizeof Handovers[0];

/// quv's dispositions from before the command, put back when it has ended.
struct sigaction Saved[HandoverCount];

void HandOver() {
    for (int k = 0; k < HandoverCount; ++k) {
        struct sigaction during = {};
        during.sa_handler = Handovers[k].during;
        sigemptyset(&during.sa_mask);
        sigaction(Handovers[k].signal, &during, &Saved[k]);
    }
}

void TakeBack() {
    for (int k = 0; k < HandoverCount; ++k) sigaction(Handovers[k].signal, &Saved[k], nullptr);
}

// In the child: the shell's own dispositions, its input the pipe, then the shell.
[[noreturn]] void RunShell(const char* command, int input) {
    for (const Handover& handover : Handovers) signal(handover.signal, SIG_DFL);
    if (input != STDIN_FILENO) {
        dup2(input, STDIN_FILENO);
        close(input);
    } else {
        fcntl(input, F_SETFD, 0);
    }
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    _exit(127);
}

}  // namespace

bool StartCommand(const char* command, ChildCommand& child) {
    child = {0, nullptr};
    int ends[2];
    if (pipe(ends) != 0) return false;
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    HandOver();
    pid_t pid = fork();
    if (pid == 0) {
        // The read end is dup'ed onto standard input, which exec keeps open.
        RunShell(command, ends[0]);
    }
    int error = errno;
    close(ends[0]);
    if (pid < 0) {
        close(ends[1]);
        TakeBack();
        errno = error;
        return false;
    }
    child.pid = pid;
    child.input = fdopen(ends[1], "w");
    if (child.input == nullptr) close(ends[1]);
    return true;
}

CommandEnd FinishCommand(ChildCommand& child) {
    if (child.input != nullptr) fclose(child.input);
    child.input = nullptr;
    CommandEnd end{true, 127};
    int status = 0;
    pid_t waited;
    do waited = waitpid(child.pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited == child.pid) {
        end.exited = WIFEXITED(status);
        end.code = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    }
    child.pid = 0;
    TakeBack();
    return end;
}

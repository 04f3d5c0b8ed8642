// What the benchmarks that run the whole program share: quv in a child
// process whose controlling terminal is a pseudo-terminal of 80x25, and the
// look that tells when it waits for a key.
//
// The child closes our side of the pseudo-terminal, so that it sees a
// hang-up when we go; its standard output goes to the terminal or to
// /dev/null as the caller asks, its standard error to /dev/null. It gets an Esc
// delay of EscDelayMs, no width probe (nobody here answers the terminal's
// questions) and the environment the caller set (XDG_CONFIG_HOME).
#pragma once
#include <fcntl.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/main_sequence.h"

namespace bench {

/// The Esc delay the child is given, in milliseconds.
constexpr int EscDelayMs = 25;

struct Child {
    int master;  ///< our side of the pseudo-terminal
    int slave;   ///< the child's side, kept open to look at its input queue
    pid_t pid;   ///< the child running quv
};

inline double Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// Runs quv as if it lay at `program`, with `argc` arguments `argv` (the
/// program's name first), in a child on a new pseudo-terminal; with
/// `messagesOnTerminal` its standard output is that terminal too, as from a
/// shell, else /dev/null (the messages are then not the display's bytes).
inline Child StartQuv(const char* program, int argc, char** argv, bool messagesOnTerminal = false) {
    Child child{};
    child.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (child.master < 0 || grantpt(child.master) != 0 || unlockpt(child.master) != 0) {
        perror("bench: pseudo-terminal");
        exit(1);
    }
    const char* slaveName = ptsname(child.master);
    child.slave = open(slaveName, O_RDWR | O_NOCTTY);
    struct winsize size = {25, 80, 0, 0};
    ioctl(child.slave, TIOCSWINSZ, &size);
    child.pid = fork();
    if (child.pid == 0) {
        close(child.master);
        close(child.slave);
        setsid();
        int tty = open(slaveName, O_RDWR);  // the first terminal opened becomes the controlling one
        ioctl(tty, TIOCSCTTY, 0);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(messagesOnTerminal ? tty : null, 1);
        dup2(null, 2);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        char delay[16];
        snprintf(delay, sizeof delay, "%d", EscDelayMs);
        setenv("ESCDELAY", delay, 1);
        setenv("QUV_AMBIGUOUS", "narrow", 1);
        _exit(RunMainSequence(program, argc, argv));
    }
    return child;
}

/// True while the child sleeps in poll (its wait for a key) with no key unread.
inline bool ChildWaiting(const Child& child) {
    int unread = 0;
    if (ioctl(child.slave, FIONREAD, &unread) != 0 || unread > 0) return false;
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/wchan", static_cast<int>(child.pid));
    char wchan[128] = "";
    FILE* file = fopen(path, "r");
    if (!file) return false;
    size_t n = fread(wchan, 1, sizeof wchan - 1, file);
    fclose(file);
    wchan[n] = '\0';
    return strstr(wchan, "poll") != nullptr;
}

}  // namespace bench

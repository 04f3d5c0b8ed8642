// Bytes the real terminal sends for browsing steps.
//
// quv runs in a child process whose controlling terminal is a pseudo-terminal
// of 80x25 (TERM=xterm-256color); the parent types keys into it one at a time
// and counts what comes out. A key is typed only when the child has taken the
// one before and sleeps in its wait for the next, so no key is ever typed
// ahead (typed-ahead keys would collapse into one step). Steps that change
// nothing (the bar at the end of the list, the last line of the log) are not
// counted: the run goes back to the top instead and carries on.
//
// The bench always ends: a key is typed only after a wait longer than the
// Esc delay (ncurses waits in poll for the rest of an escape sequence, which
// looks like the key wait), the child closes our side of the pseudo-terminal
// so that it sees a hang-up when we go, a child that ends early ends the
// bench, and past its time limit the child is killed.
//
// quv's standard output is the terminal too, as on a first start from a
// shell: what the analysis writes before the full screen begins (up to the
// switch to the alternate screen) is counted apart, with the wall time until
// the list stands on the screen and the CPU time quv spent up to then. Give
// a large log to see the analysis of a real archive.
//
// Usage: bench_terminal [log [steps]]   (default data/demo.log, 1000 steps;
// run from the source tree)
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pty_child.h"

namespace {

using bench::Child;
using bench::ChildWaiting;
using bench::Now;
using bench::StartQuv;

int Steps = 1000;
int MaxKeys = 20 * Steps;
/// A wait in poll this long is the key wait: twice the Esc delay that the
/// child is given.
constexpr int KeyWaitMs = 2 * bench::EscDelayMs;
/// Seconds after which the child is killed and the bench fails.
constexpr int TimeLimit = 600;

// Keys of the bench's own key map.
constexpr char Down = 'j';
constexpr char PageUp = 'u';
constexpr char PageDown = 'd';
constexpr char Open = '\r';
constexpr char NextEntry = 'n';
constexpr char Leave = 0x1B;

const char KeyMapText[] =
    "[TITLE]\n6A=02\n75=03\n64=04\n0D=21\n1B=FF\n"
    "[CONTENTS]\n6A=02\n75=03\n64=04\n6E=05\n0D=21\n1B=FF\n";

bool WriteFile(const char* path, const char* text, size_t length) {
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    bool written = fwrite(text, 1, length, file) == length;
    return fclose(file) == 0 && written;
}

bool CopyFile(const char* from, const char* to) {
    FILE* in = fopen(from, "rb");
    if (!in) return false;
    FILE* out = fopen(to, "wb");
    if (!out) {
        fclose(in);
        return false;
    }
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) fwrite(buffer, 1, n, out);
    fclose(in);
    return fclose(out) == 0;
}

const double Start = Now();

// Ends the bench: the child is killed if it still runs.
[[noreturn]] void Fail(const Child& child, const char* why) {
    fprintf(stderr, "bench_terminal: %s\n", why);
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
    exit(1);
}

/// What quv wrote before it first waited for a key, when it is kept.
std::string* Kept = nullptr;

// CPU seconds (user and system) the running child has spent so far.
double ChildCpu(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* file = fopen(path, "r");
    if (!file) return 0;
    char text[1024] = "";
    size_t n = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[n] = '\0';
    // Fields 14 and 15, user and system clock ticks, after the name in parentheses.
    const char* p = strrchr(text, ')');
    unsigned long user = 0, system = 0;
    if (!p ||
        sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return 0;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Reads what the child writes until it waits for a key; gives the bytes.
// quv waits for a key in poll, but so does ncurses for the rest of an escape
// sequence, and the key reader looks for typed-ahead keys: only a wait in
// poll that lasts longer than the Esc delay, with nothing written, is the
// wait for the next key. Two quiet seconds end the wait too, so a kernel that
// names its waits differently makes the figures slow and rough, never a hang.
long Settle(const Child& child) {
    long bytes = 0;
    int quiet = 0;
    double waitingSince = 0;
    for (;;) {
        if (Now() - Start > TimeLimit) Fail(child, "time limit reached, quv killed");
        struct pollfd output = {child.master, POLLIN, 0};
        if (poll(&output, 1, 1) > 0) {
            char buffer[65536];
            ssize_t n = read(child.master, buffer, sizeof buffer);
            if (n <= 0) return bytes;
            bytes += n;
            if (Kept) Kept->append(buffer, static_cast<size_t>(n));
            quiet = 0;
            waitingSince = 0;
            continue;
        }
        if (!ChildWaiting(child)) {
            waitingSince = 0;
            if (++quiet > 2000) return bytes;
        } else if (waitingSince == 0) {
            waitingSince = Now();
        } else if (Now() - waitingSince > KeyWaitMs / 1000.0) {
            return bytes;
        }
        int status;
        if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
            fprintf(stderr, "bench_terminal: quv ended early (status %d, signal %d)\n",
                    WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                    WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            exit(1);
        }
    }
}

long Type(const Child& child, char key) {
    if (write(child.master, &key, 1) != 1) Fail(child, "cannot type into the terminal");
    return Settle(child);
}

// Types `key` until a step changes nothing (at most `limit` times).
void Repeat(const Child& child, char key, int limit) {
    for (int i = 0; i < limit && Type(child, key) > 0; ++i) {
    }
}

// Steps down `Steps` times, counting only steps that changed the screen;
// `rewind` brings the view back to its start when it can go no further.
double BytesPerDown(const Child& child, void (*rewind)(const Child&)) {
    long bytes = 0;
    int counted = 0;
    for (int typed = 0; counted < Steps && typed < MaxKeys; ++typed) {
        long step = Type(child, Down);
        if (step > 0) {
            bytes += step;
            ++counted;
        } else {
            rewind(child);
        }
    }
    return counted > 0 ? static_cast<double>(bytes) / counted : 0.0;
}

void TopOfList(const Child& child) { Repeat(child, PageUp, MaxKeys); }

void NextEntryOrTop(const Child& child) {
    if (Type(child, NextEntry) > 0) return;
    Type(child, Leave);  // the end of the log: back to the list, open the first entry
    TopOfList(child);
    Type(child, Open);
}

Child StartChild(const char* program, const char* log) {
    char* argv[] = {const_cast<char*>("quv"), const_cast<char*>(log), nullptr};
    return StartQuv(program, 2, argv, true);
}

}  // namespace

int main(int argc, char** argv) {
    const char* source = argc > 1 ? argv[1] : "data/demo.log";
    if (argc > 2) Steps = atoi(argv[2]);
    if (Steps < 1) {
        fprintf(stderr, "usage: bench_terminal [log [steps]]\n");
        return 2;
    }
    MaxKeys = 20 * Steps;
    char directory[] = "/tmp/quv-bench-XXXXXX";
    if (!mkdtemp(directory)) return 1;
    char program[256], settings[256], keys[256], log[256], map[256];
    snprintf(program, sizeof program, "%s/quv", directory);
    snprintf(settings, sizeof settings, "%s/quv.CFG", directory);
    snprintf(keys, sizeof keys, "%s/quv.KEY", directory);
    snprintf(log, sizeof log, "%s/demo.log", directory);
    snprintf(map, sizeof map, "%s/demo.QUV", directory);
    if (!WriteFile(settings, "", 0) || !WriteFile(keys, KeyMapText, sizeof KeyMapText - 1) ||
        !CopyFile(source, log)) {
        fprintf(stderr, "bench_terminal: cannot prepare %s from %s\n", directory, source);
        return 1;
    }

    // The user's own key map and settings would come first; the bench's must.
    std::string config = std::string(directory) + "/.config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    double launched = Now();
    Child child = StartChild(program, log);
    std::string startUp;
    Kept = &startUp;
    long start = Settle(child);
    Kept = nullptr;
    double listShown = Now() - launched;
    // The analysis's output: what came before the switch to the alternate screen.
    size_t fullScreen = startUp.find("\x1b[?1049h");
    size_t analysis = fullScreen == std::string::npos ? 0 : fullScreen;
    double cpu = ChildCpu(child.pid);
    TopOfList(child);
    long page = Type(child, PageDown);
    TopOfList(child);
    double title = BytesPerDown(child, TopOfList);
    TopOfList(child);
    Type(child, Open);
    double contents = BytesPerDown(child, NextEntryOrTop);
    Type(child, Leave);  // back to the list
    // Leaving: what quv writes on its way out is not counted.
    if (write(child.master, &Leave, 1) != 1) Fail(child, "cannot type into the terminal");
    int status = 0;
    for (double typed = Now(); waitpid(child.pid, &status, WNOHANG) != child.pid;) {
        if (Now() - typed > 10) Fail(child, "quv did not leave, killed");
        char buffer[65536];
        struct pollfd output = {child.master, POLLIN, 0};
        if (poll(&output, 1, 10) > 0 && read(child.master, buffer, sizeof buffer) < 0)
            usleep(10000);
    }

    printf("analysis output:        %zu bytes, %zu lines\n", analysis,
           static_cast<size_t>(std::count(startUp.begin(), startUp.begin() + analysis, '\n')));
    printf("list on the screen:     %.3f s after the start, %.3f s CPU\n", listShown, cpu);
    printf("start-up screen:        %ld bytes\n", start - static_cast<long>(analysis));
    printf("full page redraw:       %ld bytes\n", page);
    printf("title list CmdDown:     %.1f bytes per step (%d steps)\n", title, Steps);
    printf("contents view CmdDown:  %.1f bytes per step (%d steps)\n", contents, Steps);
    unlink(settings);
    unlink(keys);
    unlink(log);
    unlink(map);
    rmdir(directory);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

// How long a shelf of many logs takes to appear.
//
// A directory of forum logs of 20 to 200 messages each is written once; quv
// is run on it in a child on a pseudo-terminal of 80x25, and a start is timed
// from the fork until the shelf's last row on the screen has been written and
// quv waits for a key. Three starts are timed: the first, which analyses every
// log; one whose maps exist but whose summaries were removed, which loads
// and checks every map; and, as the median of several, the everyday one,
// whose maps and summaries exist. Each start is left with Esc.
//
// Usage: bench_shelf [logs [runs]]   (default 1000 logs, 5 runs)
#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.h"
#include "pty_child.h"

namespace {

/// Seconds after which a start is killed and the bench fails.
constexpr double TimeLimit = 300;

std::string Directory;
std::string Logs;

[[noreturn]] void Fail(const bench::Child& child, const char* why) {
    fprintf(stderr, "bench_shelf: %s\n", why);
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
    exit(1);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

/// The Shift-JIS log of one forum room with `messages` messages.
std::string ForumLog(int messages) {
    std::string log =
        "FORUM>MES 3\r\n- FKAIDO MES( 3):Talk" + std::string(34, ' ') + "96/03/07 -\r\n\r\n";
    for (int k = 1; k <= messages; ++k) {
        char header[128];
        snprintf(header, sizeof header,
                 "%03d/999   ABC12345  Taro              subject %d\r\n(03)   96/03/%02d 20:14\r\n",
                 k, k, 1 + static_cast<int>(bench::Random(28)));
        log += header;
        for (uint32_t line = 0, lines = 2 + bench::Random(8); line < lines; ++line)
            log += "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd the text of a message\r\n";
        log += "\r\n";
    }
    return log + "FORUM>BYE\r\n";
}

std::string LogName(int k) {
    char name[32];
    snprintf(name, sizeof name, "log%05d.LOG", k);
    return name;
}

/// Times one start: from the fork until `lastShown` was written and quv waits.
double TimeStart(int count) {
    std::string program = Directory + "/quv";
    char* argv[] = {const_cast<char*>("quv"), Logs.data(), nullptr};
    std::string lastShown = LogName(count < 24 ? count - 1 : 23);
    double started = bench::Now();
    bench::Child child = bench::StartQuv(program.c_str(), 2, argv);
    std::string seen;
    double appeared = 0;
    while (appeared == 0 || !bench::ChildWaiting(child)) {
        if (bench::Now() - started > TimeLimit) Fail(child, "time limit reached, quv killed");
        struct pollfd output = {child.master, POLLIN, 0};
        if (poll(&output, 1, 1) > 0) {
            char buffer[65536];
            ssize_t n = read(child.master, buffer, sizeof buffer);
            if (n <= 0) Fail(child, "quv ended before the shelf appeared");
            seen.append(buffer, static_cast<size_t>(n));
            if (appeared == 0 && seen.find(lastShown) != std::string::npos) appeared = bench::Now();
            if (seen.size() > (1u << 20)) seen.erase(0, seen.size() - 4096);
        }
    }
    double elapsed = appeared - started;
    char leave = 0x1B;
    if (write(child.master, &leave, 1) != 1) Fail(child, "cannot type into the terminal");
    int status = 0;
    for (double typed = bench::Now(); waitpid(child.pid, &status, WNOHANG) != child.pid;) {
        if (bench::Now() - typed > 30) Fail(child, "quv did not leave, killed");
        char buffer[65536];
        struct pollfd output = {child.master, POLLIN, 0};
        if (poll(&output, 1, 10) > 0 && read(child.master, buffer, sizeof buffer) < 0)
            usleep(10000);
    }
    close(child.master);
    close(child.slave);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "bench_shelf: quv ended with status %d\n", WEXITSTATUS(status));
        exit(1);
    }
    return elapsed;
}

void RemoveSummaries(int count) {
    for (int k = 0; k < count; ++k) {
        std::string name = LogName(k);
        unlink((Logs + "/" + name.substr(0, name.size() - 3) + "QUS").c_str());
    }
}

void RemoveAll() {
    if (DIR* logs = opendir(Logs.c_str())) {
        while (dirent* entry = readdir(logs))
            if (entry->d_name[0] != '.') unlink((Logs + "/" + entry->d_name).c_str());
        closedir(logs);
    }
    rmdir(Logs.c_str());
    for (const char* file : {"quv", "quv.CFG", "quv.KEY"}) unlink((Directory + "/" + file).c_str());
    rmdir((Directory + "/.config").c_str());
    rmdir(Directory.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? atoi(argv[1]) : 1000;
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    if (count < 2 || runs < 1) {
        fprintf(stderr, "usage: bench_shelf [logs [runs]]\n");
        return 2;
    }
    char directory[] = "/tmp/quv-bench-shelf-XXXXXX";
    if (!mkdtemp(directory)) return 1;
    Directory = directory;
    Logs = Directory + "/logs";
    mkdir(Logs.c_str(), 0700);
    mkdir((Directory + "/.config").c_str(), 0700);
    // The user's own key map and settings would come first; the bench's must.
    setenv("XDG_CONFIG_HOME", (Directory + "/.config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (Directory + "/.config").c_str(), 1);
    bool ready = WriteFile(Directory + "/quv.CFG", "") &&
                 WriteFile(Directory + "/quv.KEY", "[TITLE]\n1B=FF\n[CONTENTS]\n1B=FF\n");
    uint64_t bytes = 0;
    for (int k = 0; k < count && ready; ++k) {
        std::string log = ForumLog(20 + static_cast<int>(bench::Random(181)));
        bytes += log.size();
        ready = WriteFile(Logs + "/" + LogName(k), log);
    }
    if (!ready) {
        fprintf(stderr, "bench_shelf: cannot write the logs in %s\n", directory);
        RemoveAll();
        return 1;
    }

    double analysed = TimeStart(count);
    RemoveSummaries(count);
    double loaded = TimeStart(count);
    std::vector<double> everyday;
    for (int run = 0; run < runs; ++run) everyday.push_back(TimeStart(count));

    printf("%d logs, %.1f MB\n", count, static_cast<double>(bytes) / 1e6);
    printf("first start, every log analysed:   %8.3f s\n", analysed);
    printf("maps without summaries:            %8.3f s\n", loaded);
    printf("maps and summaries (median of %d): %8.3f s\n", runs, bench::Median(everyday));
    RemoveAll();
    return 0;
}

// Benchmark of the analysis pass: how much CPU it takes to divide a log into
// entries, against the two cheapest ways to read the same file.
//
// Three synthetic captures are written into /tmp: the mixed log (sessions
// with notices, forum rooms and messages, mail, HomeParty and bulletin lists,
// bodies of Shift-JIS mixed with ASCII, a few over-long lines), the same
// sessions with bodies of double-byte text only, and a dense log of short
// forum messages with at least the given number of entries. Each is read in
// turn by a getc_unlocked loop, by read and memchr counting the line ends,
// and by the analysis, several rounds alternating, and the medians of the CPU
// time (user and system) are compared: "getc/analysis" above 1 means the
// analysis costs less than taking the file a byte at a time. The files stay in
// the page cache, so the figures measure CPU work, not the disk. The peak
// memory is that of the whole process so far (generation included).
//
// Usage: bench_analyse [megabytes [entries]]   (defaults 64 and 1000000)
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "bench_util.h"
#include "analysis/classifier.h"
#include "frame/startup.h"
#include "logstore/log_map.h"
#include "settings/settings.h"

namespace {

constexpr int Runs = 5;
constexpr int ForumMessagesPerSession = 40;
constexpr int BodyLines = 110;
/// Messages under one room header of the dense log (the short header form's limit).
constexpr int DenseMessagesPerRoom = 999;

using bench::Median;
using bench::Random;

/// How the body lines of a log are made.
struct Bodies {
    uint32_t asciiShare;  ///< one byte in this many is an ASCII letter; 0 for none
    int lines;            ///< average body lines of a message
};

// A line of body text: Shift-JIS kanji and kana, mixed with ASCII words.
std::string BodyLine(const Bodies& bodies) {
    std::string line;
    size_t length = 40 + Random(39);
    if (Random(40) == 0) length = 120 + Random(60);  // wraps at the reader's 80 columns
    while (line.size() + 2 <= length) {
        if (bodies.asciiShare != 0 && Random(bodies.asciiShare) == 0) {
            line += static_cast<char>('a' + Random(26));
            if (Random(6) == 0) line += ' ';
        } else {
            line += static_cast<char>(0x88 + Random(0x9F - 0x88 + 1));
            line += static_cast<char>(0x40 + Random(0x3F));
        }
    }
    return line;
}

void Put(std::string& log, const std::string& line) { log += line + "\r\n"; }

void PutBody(std::string& log, const Bodies& bodies) {
    int lines = bodies.lines / 2 + static_cast<int>(Random(static_cast<uint32_t>(bodies.lines)));
    for (int k = 0; k < lines; ++k) Put(log, Random(12) == 0 ? std::string() : BodyLine(bodies));
}

std::string Field(const char* format, int a, int b = 0) {
    char text[128];
    snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string MemberId() { return Field("ABC%05d", 10000 + static_cast<int>(Random(80000))); }

void PutLogin(std::string& log, const Bodies& bodies) {
    Put(log, "\x82\xe6\x82\xa4\x82\xb1\x82\xbbNIFTY-Serve\x82\xd6");  // the welcome line
    for (int k = 3; k >= 1; --k)
        Put(log, Field("  %2d  96/03/%02d   ", k, 1 + k) + BodyLine(bodies));
    Put(log, "\x81\x84GO FCMD");
}

void PutRoom(std::string& log, int room, int messages, const Bodies& bodies) {
    Put(log, Field("FORUM>MES %d", room));
    Put(log, Field("- FCMD MES(%2d):", room) + "\x8e\xbf\x96\xe2\x8e\xba" + std::string(30, ' ') +
                 "96/03/07 -");
    for (int k = 1; k <= messages; ++k) {
        Put(log, Field("%03d/%03d   ", k, messages) + MemberId() +
                     "  \x8eR\x93\x63\x91\xbe\x98Y      96/03/07 13:45");
        Put(log, Field("(%2d)   96/03/07 13:45  ", room) + "\x8e\xbf\x96\xe2");
        PutBody(log, bodies);
        Put(log, "");
    }
}

void PutSession(std::string& log, int session, const Bodies& bodies) {
    PutLogin(log, bodies);
    PutRoom(log, 1 + session % 20, ForumMessagesPerSession, bodies);
    Put(log, "FORUM>GO MAIL");
    for (int k = 5; k >= 1; --k) {
        std::string line = Field("%2d ", k) + "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd";
        line += std::string(22 - line.size(), ' ') + MemberId() + "  name      96/03/07 13:45";
        Put(log, line);
        Put(log, "    \x91\xe8\x96\xbc\x81\x46\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd");
        PutBody(log, bodies);
    }
    Put(log, "MAIL>GO HP");
    for (int k = 1; k <= 5; ++k) {
        Put(log, Field("%03d  [96/03/07 13:45]  ", k) + MemberId() + " " +
                     BodyLine(bodies).substr(0, 30));
        PutBody(log, bodies);
    }
    Put(log, "HP>BUL");
    for (int k = 10; k >= 1; --k)
        Put(log, Field("%3d   ", k) + MemberId() + "   3/07 " + BodyLine(bodies));
    Put(log, "BBS>BYE");
    PutBody(log, bodies);
}

// A session of one forum visit: every room gives DenseMessagesPerRoom short messages.
void PutDenseSession(std::string& log, int session, const Bodies& bodies) {
    PutLogin(log, bodies);
    for (int room = 1; room <= 4; ++room)
        PutRoom(log, 1 + (session * 4 + room) % 20, DenseMessagesPerRoom, bodies);
    Put(log, "FORUM>BYE");
}

/// One generated log and its figures.
struct Log {
    const char* name;                        ///< what the report calls it
    std::string path;                        ///< the file in /tmp
    double megabytes = 0;                    ///< its size
    uint32_t entries = 0;                    ///< entries the analysis found
    bool full = false;                       ///< the map ran full before the end of the log
    std::vector<double> getcTimes = {};      ///< CPU seconds of each getc_unlocked run
    std::vector<double> memchrTimes = {};    ///< CPU seconds of each read+memchr run
    std::vector<double> analysisTimes = {};  ///< CPU seconds of each analysis run
};

// Writes sessions until the file holds `bytes` and at least `sessions` of
// them; a session at a time, so the bench's own memory stays small.
double WriteLog(const std::string& path, size_t bytes, int sessions,
                void (*session)(std::string&, int, const Bodies&), const Bodies& bodies) {
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) {
        perror(path.c_str());
        exit(1);
    }
    size_t written = 0;
    for (int k = 0; written < bytes || k < sessions; ++k) {
        std::string log;
        session(log, k, bodies);
        if (fwrite(log.data(), 1, log.size(), out) != log.size()) {
            perror(path.c_str());
            exit(1);
        }
        written += log.size();
    }
    if (fclose(out) != 0) {
        perror(path.c_str());
        exit(1);
    }
    return static_cast<double>(written) / 1e6;
}

double CpuSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double GetcRead(const char* path) {
    FILE* stream = fopen(path, "rb");
    double start = CpuSeconds();
    long bytes = 0;
    while (getc_unlocked(stream) != EOF) ++bytes;
    double seconds = CpuSeconds() - start;
    fclose(stream);
    if (bytes == 0) fprintf(stderr, "empty log\n");
    return seconds;
}

double MemchrRead(const char* path) {
    int file = open(path, O_RDONLY);
    double start = CpuSeconds();
    static char buffer[1 << 16];
    long lines = 0;
    ssize_t n;
    while ((n = read(file, buffer, sizeof buffer)) > 0)
        for (const char* p = buffer;
             (p = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(buffer + n - p))));
             ++p)
            ++lines;
    double seconds = CpuSeconds() - start;
    close(file);
    if (lines == 0) fprintf(stderr, "no lines\n");
    return seconds;
}

// One analysis as quv's first start makes it: the index begins at its
// default size and grows as the log needs.
double Analysis(Log& log, LogMap& map) {
    map.log = fopen(log.path.c_str(), "rb");
    if (TakeArena(map, DefaultMapSize) != 0) {
        fprintf(stderr, "no memory for the map\n");
        exit(1);
    }
    ClearMap(map);
    Rooms = {};
    // The progress lines go nowhere, as they would into a quiet terminal.
    fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    double start = CpuSeconds();
    int16_t result = AnalyseLog(map);
    double seconds = CpuSeconds() - start;
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(null);
    fclose(map.log);
    log.entries = map.count;
    log.full = result != 0;
    GiveBackArena(map);
    return seconds;
}

void Report(const Log& log) {
    double getc = Median(log.getcTimes), memchr = Median(log.memchrTimes);
    double analysis = Median(log.analysisTimes);
    printf("%s: %.1f MB, %u entries%s\n", log.name, log.megabytes, log.entries,
           log.full ? " (the map ran full)" : "");
    printf("  getc_unlocked %7.1f ms %7.1f MB/s\n", getc * 1e3, log.megabytes / getc);
    printf("  read+memchr   %7.1f ms %7.1f MB/s\n", memchr * 1e3, log.megabytes / memchr);
    printf("  analysis      %7.1f ms %7.1f MB/s\n", analysis * 1e3, log.megabytes / analysis);
    printf("  getc/analysis %.2f   memchr/analysis %.2f   (CPU time, median of %d)\n",
           getc / analysis, memchr / analysis, Runs);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("  peak memory so far: %ld KB\n", usage.ru_maxrss);
}

}  // namespace

int main(int argc, char** argv) {
    long megabytes = argc > 1 ? atol(argv[1]) : 64;
    long entries = argc > 2 ? atol(argv[2]) : 1000000;
    if (megabytes < 1 || entries < 1) {
        fprintf(stderr, "usage: bench_analyse [megabytes [entries]]\n");
        return 2;
    }
    std::string stem = "/tmp/quv_bench_" + std::to_string(getpid());
    Log logs[3] = {{"mixed log", stem + "_mixed.log"},
                   {"double-byte bodies", stem + "_kanji.log"},
                   {"dense log", stem + "_dense.log"}};
    size_t bytes = static_cast<size_t>(megabytes) << 20;
    logs[0].megabytes = WriteLog(logs[0].path, bytes, 0, PutSession, {4, BodyLines});
    logs[1].megabytes = WriteLog(logs[1].path, bytes, 0, PutSession, {0, BodyLines});
    int denseSessions =
        static_cast<int>((entries + 4 * DenseMessagesPerRoom - 1) / (4 * DenseMessagesPerRoom));
    logs[2].megabytes = WriteLog(logs[2].path, 0, denseSessions, PutDenseSession, {4, 2});

    LogMap map = {};
    ResetSettings();

    for (Log& log : logs) {
        for (int run = 0; run < Runs; ++run) {
            log.getcTimes.push_back(GetcRead(log.path.c_str()));
            log.memchrTimes.push_back(MemchrRead(log.path.c_str()));
            log.analysisTimes.push_back(Analysis(log, map));
        }
        unlink(log.path.c_str());
        Report(log);
    }
    return 0;
}

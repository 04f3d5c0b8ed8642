// Benchmark of the analysis pass: how fast a large log is divided into
// entries, compared with merely reading the same file byte by byte through a
// stdio stream.
//
// It writes a synthetic capture of at least 64 MB into /tmp (sessions with
// notices, forum rooms and messages, mail, HomeParty and bulletin lists,
// bodies of mixed Shift-JIS and ASCII text, a few over-long lines), keeping
// the map below 16000 entries, then times both readings several times in
// turn and prints the medians, the ratio and the peak memory. The file stays
// in the page cache, so both readings measure the CPU work, not the disk.
//
// Usage: bench_analyse [megabytes]   (default 64)
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "bench_util.h"
#include "analysis/classifier.h"
#include "logstore/log_map.h"
#include "settings/settings.h"

namespace {

constexpr int Runs = 5;
constexpr uint16_t MapSlots = 16384;
constexpr int ForumMessagesPerSession = 40;
constexpr int BodyLines = 110;

using bench::Median;
using bench::Random;

// A line of body text: Shift-JIS kanji and kana mixed with ASCII words.
std::string BodyLine() {
    std::string line;
    size_t length = 40 + Random(39);
    if (Random(40) == 0) length = 120 + Random(60);  // wraps at the reader's 80 columns
    while (line.size() + 2 <= length) {
        if (Random(4) == 0) {
            line += static_cast<char>('a' + Random(26));
            if (Random(6) == 0) line += ' ';
        } else {
            line += static_cast<char>(0x88 + Random(0x9F - 0x88 + 1));
            line += static_cast<char>(0x40 + Random(0x3F));
        }
    }
    return line;
}

void Put(std::string& log, const std::string& line) {
    log += line + "\r\n";
}

void PutBody(std::string& log) {
    int lines = BodyLines / 2 + static_cast<int>(Random(BodyLines));
    for (int k = 0; k < lines; ++k) Put(log, Random(12) == 0 ? std::string() : BodyLine());
}

std::string Field(const char* format, int a, int b = 0) {
    char text[128];
    snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string MemberId() {
    return Field("ABC%05d", 10000 + static_cast<int>(Random(80000)));
}

void PutSession(std::string& log, int session) {
    Put(log, "\x82\xe6\x82\xa4\x82\xb1\x82\xbbNIFTY-Serve\x82\xd6");  // the welcome line
    for (int k = 3; k >= 1; --k) Put(log, Field("  %2d  96/03/%02d   ", k, 1 + k) + BodyLine());
    Put(log, "\x81\x84GO FCMD");
    int room = 1 + session % 20;
    Put(log, Field("FORUM>MES %d", room));
    Put(log, Field("- FCMD MES(%2d):", room) + "\x8e\xbf\x96\xe2\x8e\xba" + std::string(30, ' ') +
                 "96/03/07 -");
    for (int k = 1; k <= ForumMessagesPerSession; ++k) {
        Put(log, Field("%03d/%03d   ", k, ForumMessagesPerSession) + MemberId() +
                     "  \x8eR\x93\x63\x91\xbe\x98Y      96/03/07 13:45");
        Put(log, Field("(%2d)   96/03/07 13:45  ", room) + "\x8e\xbf\x96\xe2");
        PutBody(log);
        Put(log, "");
    }
    Put(log, "FORUM>GO MAIL");
    for (int k = 5; k >= 1; --k) {
        std::string line = Field("%2d ", k) + "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd";
        line += std::string(22 - line.size(), ' ') + MemberId() + "  name      96/03/07 13:45";
        Put(log, line);
        Put(log, "    \x91\xe8\x96\xbc\x81\x46\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd");
        PutBody(log);
    }
    Put(log, "MAIL>GO HP");
    for (int k = 1; k <= 5; ++k) {
        Put(log,
            Field("%03d  [96/03/07 13:45]  ", k) + MemberId() + " " + BodyLine().substr(0, 30));
        PutBody(log);
    }
    Put(log, "HP>BUL");
    for (int k = 10; k >= 1; --k)
        Put(log, Field("%3d   ", k) + MemberId() + "   3/07 " + BodyLine());
    Put(log, "BBS>BYE");
    PutBody(log);
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double PlainRead(const char* path) {
    FILE* stream = fopen(path, "rb");
    auto start = std::chrono::steady_clock::now();
    long bytes = 0;
    while (getc(stream) != EOF) ++bytes;
    double seconds = Seconds(start);
    fclose(stream);
    if (bytes == 0) fprintf(stderr, "empty log\n");
    return seconds;
}

double Analysis(const char* path, LogMap& map) {
    map.log = fopen(path, "rb");
    ClearMap(map);
    Rooms = {};
    // The progress lines go nowhere, as they would into a quiet terminal.
    fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    auto start = std::chrono::steady_clock::now();
    int16_t result = AnalyseLog(map);
    double seconds = Seconds(start);
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(null);
    fclose(map.log);
    if (result != 0) fprintf(stderr, "analysis failed\n");
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    long megabytes = argc > 1 ? atol(argv[1]) : 64;
    std::string path = "/tmp/quv_bench_" + std::to_string(getpid()) + ".log";

    // Written a session at a time, so that the peak memory is the analysis's.
    FILE* out = fopen(path.c_str(), "wb");
    size_t written = 0;
    for (int session = 0; written < static_cast<size_t>(megabytes) << 20; ++session) {
        std::string log;
        PutSession(log, session);
        written += fwrite(log.data(), 1, log.size(), out);
    }
    fclose(out);
    double size = static_cast<double>(written) / 1e6;

    static uint32_t ends[MapSlots];
    static uint32_t words[MapSlots];
    LogMap map = {};
    map.ends = ends;
    map.words = words;
    map.capacity = MapSlots;
    ResetSettings();

    std::vector<double> plain, analysis;
    for (int run = 0; run < Runs; ++run) {
        plain.push_back(PlainRead(path.c_str()));
        analysis.push_back(Analysis(path.c_str(), map));
    }
    unlink(path.c_str());

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    double plainTime = Median(plain), analysisTime = Median(analysis);
    printf("log: %.1f MB, %u entries\n", size, map.count);
    printf("plain getc read: %.1f MB/s (median of %d)\n", size / plainTime, Runs);
    printf("analysis:        %.1f MB/s (median of %d)\n", size / analysisTime, Runs);
    printf("ratio analysis/plain: %.2f\n", plainTime / analysisTime);
    printf("peak memory: %ld KB\n", usage.ru_maxrss);
    return 0;
}

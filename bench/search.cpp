// Benchmark of the search: the CPU time of a stream search through a large log
// for words that are not in it, against `LC_ALL=C grep -c -i -F` on the same
// file, which reads it once and compares without regard to case.
//
// It writes a synthetic capture into /tmp: forum message headers with member
// IDs and dates, bodies of Shift-JIS kanji and kana mixed with ASCII words.
// The ASCII words use only the letters a to p, so "nifty" is never in it, and
// no kanji of the body has "箱根"'s second bytes. Both searches run three
// times in turn; the medians of their CPU times and the ratio are printed.
// The file stays in the page cache, so both measure the CPU work.
//
// Usage: bench_search [megabytes]   (default 1024)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench_util.h"
#include "text/search.h"

namespace {

constexpr int Runs = 3;

using bench::Median;
using bench::Random;

std::string BodyLine() {
    std::string line;
    size_t length = 30 + Random(49);
    while (line.size() + 2 <= length) {
        uint32_t kind = Random(8);
        if (kind == 0) {
            for (uint32_t k = 2 + Random(6); k > 0; --k)
                line += static_cast<char>('a' + Random(16));
            line += ' ';
        } else if (kind < 4) {
            line += '\x82';  // hiragana
            line += static_cast<char>(0x9F + Random(0xF1 - 0x9F));
        } else {
            line += static_cast<char>(0x88 + Random(0x9F - 0x88 + 1));
            line += static_cast<char>(0x40 + Random(0x3F));
        }
    }
    return line + "\r\n";
}

std::string Message(int number) {
    char header[128];
    snprintf(header, sizeof header,
             "%03d/%03d   ABC%05u  \x8eR\x93\x63\x91\xbe\x98Y      96/03/07 13:45\r\n"
             "(03)   96/03/07 13:45   \r\n",
             number % 1000, 999, 10000 + Random(80000));
    std::string text = header;
    for (uint32_t k = 5 + Random(30); k > 0; --k) text += BodyLine();
    return text + "\r\n";
}

double CpuSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double ChildCpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Quv(const std::string& path, const char* word, uint32_t size) {
    Pattern pattern;
    MakePattern(pattern, word);
    FILE* file = fopen(path.c_str(), "rb");
    double start = CpuSeconds();
    int64_t hit = SearchForward(file, pattern, 0, size);
    double seconds = CpuSeconds() - start;
    fclose(file);
    if (hit >= 0) fprintf(stderr, "unexpected match at %lld\n", static_cast<long long>(hit));
    return seconds;
}

double Grep(const std::string& path, const char* word) {
    std::string command =
        "LC_ALL=C grep -c -i -F '" + std::string(word) + "' " + path + " >/dev/null";
    double start = ChildCpuSeconds();
    if (system(command.c_str()) == -1) fprintf(stderr, "grep did not run\n");
    return ChildCpuSeconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
    long megabytes = argc > 1 ? atol(argv[1]) : 1024;
    // Offsets in a log are 32-bit.
    if (megabytes < 1 || megabytes > 4000) megabytes = 1024;
    std::string path = "/tmp/quv_bench_search_" + std::to_string(getpid()) + ".log";
    FILE* out = fopen(path.c_str(), "wb");
    size_t written = 0;
    for (int number = 1; written < static_cast<size_t>(megabytes) << 20; ++number) {
        std::string text = Message(number);
        written += fwrite(text.data(), 1, text.size(), out);
    }
    fclose(out);
    printf("log: %.1f MB\n", static_cast<double>(written) / 1e6);
    for (const char* word : {"nifty", "\x94\xa0\x8d\xaa"}) {
        std::vector<double> quv, grep;
        for (int run = 0; run < Runs; ++run) {
            quv.push_back(Quv(path, word, static_cast<uint32_t>(written)));
            grep.push_back(Grep(path, word));
        }
        double q = Median(quv), g = Median(grep);
        printf("%-8s quv %.3f s CPU, grep -c -i -F %.3f s CPU, ratio %.2f\n",
               word[0] == 'n' ? "nifty" : "hakone", q, g, g > 0 ? q / g : 0.0);
    }
    unlink(path.c_str());
    return 0;
}

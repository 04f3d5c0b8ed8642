// Benchmark of the search: the CPU time of a stream search through a large log
// for words that are not in it, against `LC_ALL=C grep -c -i -F` on the same
// file, which reads it once and compares without regard to case.
//
// It writes a synthetic capture into /tmp: forum message headers with member
// IDs and dates, and bodies of real Japanese sentences (sjis_text.h), with
// their full-width letters and digits, hiragana at every other byte and
// second bytes that are lead bytes, so that a byte pair of a pattern's
// character turns up across characters as often as it does in a real log.
// The words: "nifty" and "bye", ASCII words whose full-width forms stand for
// byte pairs that real text holds often; "のっぺらぼう", whose first character
// is the commonest of the text; "箱庭", a rare one. None is in the log, so
// every search reads it whole. Both searches run three times in turn; the
// medians of their CPU times and the ratio are printed. The file stays in
// the page cache, so both measure the CPU work.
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
#include "sjis_text.h"
#include "text/search.h"

namespace {

constexpr int Runs = 3;

using bench::Median;
using bench::Random;

// A member ID from a few fixed ones, so that no run of capitals spells a word searched for.
const char* MemberId() {
    static const char* const Ids[] = {"KAD01234", "TRM45120", "HJK30877", "NWS62203",
                                      "QDX53089", "MCW28841", "KLM20931", "GDX11458"};
    return Ids[Random(8)];
}

std::string Message(int number) {
    char header[128];
    snprintf(header, sizeof header,
             "%03d/%03d   %s  \x97\xb7\x82\xaa\x82\xe7\x82\xb7          96/03/07 13:45\r\n"
             "(03)   96/03/07 13:45   \r\n",
             number % 1000, 999, MemberId());
    std::string text = header;
    bench::PutBody(text, 5 + static_cast<int>(Random(30)));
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
    struct Word {
        const char* name;  ///< what the report calls it
        const char* sjis;  ///< the pattern
    } words[] = {
        {"nifty", "nifty"},
        {"bye", "bye"},
        {"noppera", "\x82\xcc\x82\xc1\x82\xd8\x82\xe7\x82\xda\x82\xa4"},  // のっぺらぼう
        {"hakoniwa", "\x94\xa0\x92\xeb"},                                 // 箱庭
    };
    for (const Word& word : words) {
        std::vector<double> quv, grep;
        for (int run = 0; run < Runs; ++run) {
            quv.push_back(Quv(path, word.sjis, static_cast<uint32_t>(written)));
            grep.push_back(Grep(path, word.sjis));
        }
        double q = Median(quv), g = Median(grep);
        printf("%-8s quv %.3f s CPU, grep -c -i -F %.3f s CPU, ratio %.2f\n", word.name, q, g,
               g > 0 ? q / g : 0.0);
    }
    unlink(path.c_str());
    return 0;
}

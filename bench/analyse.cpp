// Benchmark of the analysis pass: how much CPU it takes to divide a log into
// entries, against the cheapest ways to read the same file.
//
// Three synthetic captures are written into /tmp, their bodies made of real
// Japanese sentences (sjis_text.h), so that the reader meets second bytes in
// the lead-byte range, lines that begin with hiragana and full-width forms
// as a real log has them:
// - the mixed log: sessions as a member's terminal program captured them
//   (welcome line and notices, forum greeting, rooms of messages and
//   comments, a comment posted, a library listing, mail, HomeParty, bulletin
//   board, PATIO, logout, the modem's lines), with short and middling bodies;
// - the long-message log: forum rooms of long messages (a hundred lines and
//   more each), the log where nearly every line is body text;
// - the dense log: short forum messages, at least the given number of entries.
// Each is read in turn by a getc_unlocked loop, by read and memchr counting
// the line ends, by `wc -l` and by the analysis, several rounds alternating,
// and the medians of the CPU time (user and system; a child's for wc) are
// compared: "analysis/memchr" is how many times a bare line count the
// analysis costs. The analysis's messages are silenced, as on a terminal
// (where it writes one progress line; bench_terminal counts that). The files stay in the page
// cache, so the figures measure CPU work, not the disk. The peak memory is that of the whole
// process so far (generation included). Each log's map is printed as a digest, so two builds can be
// shown to divide the logs the same way.
//
// Then the mixed and the long-message log again in UTF-8, EUC-JP and
// ISO-2022-JP (converted by quv's own encoder): their analyses against the
// Shift-JIS log's, each with its encoding told from the bytes as a first
// start tells it (the ratio is the median of the rounds' own ratios), and a
// digest of the entries' kinds, which must be the Shift-JIS log's.
//
// Then the map file of the dense log: a save and a load, and a reload after
// the log grew by 1 % (the pass over the new text and the save), against an
// analysis of the new text alone; CPU time, medians of the same rounds.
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
#include "analysis/classifier.h"
#include "analysis/resume.h"
#include "bench_util.h"
#include "frame/startup.h"
#include "logstore/log_map.h"
#include "logstore/map_file.h"
#include "platform/console.h"
#include "settings/settings.h"
#include "sjis_text.h"
#include "text/encoding.h"
#include "text/line_reader.h"

namespace {

constexpr int Runs = 7;
/// Messages under one room header of the dense log (the short header form's limit).
constexpr int DenseMessagesPerRoom = 999;

using bench::Median;
using bench::PutBody;
using bench::Random;

void Put(std::string& log, const std::string& line) { log += line + "\r\n"; }

std::string Field(const char* format, int a, int b = 0) {
    char text[128];
    snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string MemberId() {
    std::string id;
    for (int k = 0; k < 3; ++k) id += static_cast<char>('A' + Random(26));
    return id + Field("%05d", 10000 + static_cast<int>(Random(80000)));
}

// A name of eight full-width characters, as the headers pad them.
std::string Name() {
    static const char* const Names[] = {
        "\x97\xb7\x82\xaa\x82\xe7\x82\xb7\x81\x40\x81\x40\x81\x40\x81\x40",  // 旅がらす
        "\x82\xbf\x82\xc7\x82\xe8\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40",  // ちどり
        "\x8a\x58\x93\xb9\x82\xa8\x82\xe2\x82\xb6\x81\x40\x81\x40\x81\x40",  // 街道おやじ
        "\x8f\xc4\x82\xab\x92\x63\x8e\x71\x81\x40\x81\x40\x81\x40\x81\x40",  // 焼き団子
    };
    return Names[Random(4)];
}

/// A subject from the sentences, cut to about 30 bytes on a character.
std::string Subject() {
    const std::string& s =
        bench::SjisSentences()[Random(static_cast<uint32_t>(bench::SjisSentences().size()))];
    size_t at = 0;
    while (at < s.size() && at < 30) at += bench::CharacterBytes(s, at);
    return s.substr(0, at);
}

void PutPrompt(std::string& log, const char* prompt, const std::string& command) {
    Put(log, "");
    Put(log, prompt);
    Put(log, prompt + command);
}

void PutLogin(std::string& log, int session) {
    Put(log, "ATDT 03-0000-0000");
    Put(log, "CONNECT 28800/ARQ/V42BIS");
    Put(log, "");
    Put(log, "User-ID: KAD01234");
    Put(log, "Password:");
    Put(log, "\x82\xe6\x82\xa4\x82\xb1\x82\xbbNIFTY-Serve\x82\xd6");  // the welcome line
    Put(log, "");
    Put(log, "--- \x90\x56\x82\xb5\x82\xa2\x82\xa8\x92\x6d\x82\xe7\x82\xb9 ---");  // 新しいお知らせ
    for (int k = 3; k >= 1; --k)
        Put(log, Field(" %3d  96/03/%02d   ", session * 3 + k, 1 + k) + Subject());
    Put(log, "");
    Put(log, "\x81\x84");
}

void PutMessage(std::string& log, int room, int number, int total, int lines, bool comment) {
    Put(log, Field("%03d/%03d   ", number, total) + MemberId() + "  " + Name() + Subject());
    std::string second = Field("(%02d)   96/03/07 13:45", room);
    if (comment && number > 1)
        second += Field("   %d", number - 1) + "\x82\xd6\x82\xcc\x83\x52\x83\x81\x83\x93\x83\x67";
    Put(log, second);
    PutBody(log, lines);
    Put(log, "");
}

void PutRoomHeader(std::string& log, int room) {
    std::string head = Field("- FCMD MES(%2d):", room) + "\x8a\x58\x93\xb9\x82\xcc\x97\xf0\x8e\x6a";
    Put(log, head + std::string(53 - head.size(), ' ') + " 96/03/07 -");
}

void PutRoom(std::string& log, int room, int messages, int lines) {
    PutPrompt(log, "FORUM>", Field("MES %d", room));
    PutRoomHeader(log, room);
    Put(log, "");
    for (int k = 1; k <= messages; ++k)
        PutMessage(log, room, k, messages,
                   lines / 2 + static_cast<int>(Random(static_cast<uint32_t>(lines))),
                   Random(3) == 0);
}

// A session as a member's terminal program captured it: every service the
// analysis knows, with bodies of ordinary length.
void PutSession(std::string& log, int session, int lines) {
    PutLogin(log, session);
    Put(log, "\x81\x84GO FCMD");
    Put(log, "");
    PutBody(log, 4);
    PutRoom(log, 1 + session % 20, 30, lines);
    PutPrompt(log, "FORUM>", "RE 23");
    Put(log, "\x91\xe8\x96\xbc\x81\x46Re:" + Subject());
    PutBody(log, lines / 2);
    Put(log, "/E");
    PutPrompt(log, "FORUM>", "LIB 1");
    for (int k = 12; k >= 1; --k)
        Put(log, Field("   %2d  ", k) + MemberId() + "  96/03/07   18342  " + Subject());
    PutPrompt(log, "FORUM>", "GO MAIL");
    Put(log, "MAIL>REA");
    for (int k = 5; k >= 1; --k) {
        std::string line = Field("%2d  ", k) + Name();
        line += "  " + MemberId() + std::string(10, ' ') + "96/03/07 13:45";
        Put(log, line);
        Put(log, "    \x91\xe8\x96\xbc\x81\x46" + Subject());  // "    題名："
        Put(log, "");
        PutBody(log, lines);
    }
    PutPrompt(log, "MAIL>", "GO HP");
    Put(log, "HP>REA");
    for (int k = 1; k <= 5; ++k) {
        Put(log, Field("%03d  [96/03/07 13:45]  ", k) + MemberId() + "      " + Subject());
        PutBody(log, lines / 2);
        Put(log, "");
    }
    PutPrompt(log, "HP>", "BUL");
    Put(log, "BBS>REA");
    for (int k = 10; k >= 1; --k) {
        Put(log, Field("%3d   ", k) + MemberId() + "   3/07 13:45   " + Subject());
        PutBody(log, 3);
    }
    PutPrompt(log, "BBS>", "GO PATIO");
    PutBody(log, 3);
    PutRoom(log, 1 + session % 9, 8, lines);
    PutPrompt(log, "PATIO(A)>", "BYE");
    Put(log, "");
    Put(log,
        "\x82\xb2\x97\x98\x97\x70\x82\xa0\x82\xe8\x82\xaa\x82\xc6\x82\xa4\x82\xb2\x82\xb4"
        "\x82\xa2\x82\xdc\x82\xb5\x82\xbd\x81\x42");  // ご利用ありがとうございました。
    Put(log, "NO CARRIER");
    Put(log, "");
}

// A session of long messages: a forum's rooms read through.
void PutLongSession(std::string& log, int session, int lines) {
    PutLogin(log, session);
    Put(log, "\x81\x84GO FCMD");
    for (int room = 1; room <= 3; ++room) PutRoom(log, 1 + (session * 3 + room) % 20, 12, lines);
    PutPrompt(log, "FORUM>", "BYE");
}

// A session of one forum visit: every room gives DenseMessagesPerRoom short messages.
void PutDenseSession(std::string& log, int session, int lines) {
    PutLogin(log, session);
    Put(log, "\x81\x84GO FCMD");
    for (int room = 1; room <= 4; ++room)
        PutRoom(log, 1 + (session * 4 + room) % 20, DenseMessagesPerRoom, lines);
    PutPrompt(log, "FORUM>", "BYE");
}

/// One generated log and its figures.
struct Log {
    const char* name;                        ///< what the report calls it
    std::string path;                        ///< the file in /tmp
    double megabytes = 0;                    ///< its size
    uint32_t entries = 0;                    ///< entries the analysis found
    uint64_t digest = 0;                     ///< of the map's ends and words
    uint64_t kinds = 0;                      ///< of the kinds of its entries
    bool full = false;                       ///< the map ran full before the end of the log
    std::vector<double> getcTimes = {};      ///< CPU seconds of each getc_unlocked run
    std::vector<double> memchrTimes = {};    ///< CPU seconds of each read+memchr run
    std::vector<double> wcTimes = {};        ///< CPU seconds of each wc -l run
    std::vector<double> analysisTimes = {};  ///< CPU seconds of each analysis run
};

// Writes sessions until the file holds `bytes` and at least `sessions` of
// them; a session at a time, so the bench's own memory stays small.
double WriteLog(const std::string& path, size_t bytes, int sessions,
                void (*session)(std::string&, int, int), int lines) {
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) {
        perror(path.c_str());
        exit(1);
    }
    size_t written = 0;
    for (int k = 0; written < bytes || k < sessions; ++k) {
        std::string log;
        session(log, k, lines);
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

double ChildCpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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

// `wc -l`, a child's CPU time: the process start is in it, a few milliseconds.
double WcLines(const char* path) {
    std::string command = "wc -l " + std::string(path) + " >/dev/null";
    double start = ChildCpuSeconds();
    if (system(command.c_str()) != 0) fprintf(stderr, "wc did not run\n");
    return ChildCpuSeconds() - start;
}

uint64_t KindDigest(const LogMap& map) {
    uint64_t digest = 0xcbf29ce484222325ull;
    for (uint32_t k = 0; k < map.count; ++k)
        digest = (digest ^ (map.words[k] & KindMask)) * 0x100000001b3ull;
    return digest;
}

uint64_t Digest(const LogMap& map) {
    uint64_t digest = 0xcbf29ce484222325ull;
    for (uint32_t k = 0; k < map.count; ++k)
        digest = (digest ^ (uint64_t{map.ends[k]} << 32 | map.words[k])) * 0x100000001b3ull;
    return digest;
}

// The analysis of `map`'s log, its messages silenced: on a terminal a first
// start writes only its progress line (bench_terminal counts what it writes
// there), so the loop is what is measured here.
int16_t AnalyseQuietly(LogMap& map) {
    SilenceMessages(true);
    fseek(map.log, 0, SEEK_SET);
    int16_t result = AnalyseLog(map);
    SilenceMessages(false);
    return result;
}

// Opens the log for a first start's analysis: the index at its default
// size, no rooms chosen.
void OpenForAnalysis(const std::string& path, LogMap& map) {
    map.log = fopen(path.c_str(), "rb");
    if (TakeArena(map, DefaultMapSize) != 0) {
        fprintf(stderr, "no memory for the map\n");
        exit(1);
    }
    ClearMap(map);
    Rooms = {};
}

// One analysis as quv's first start makes it: the index begins at its
// default size and grows as the log needs.
double TimedAnalysis(Log& log, LogMap& map) {
    OpenForAnalysis(log.path, map);
    double start = CpuSeconds();
    int16_t result = AnalyseQuietly(map);
    double seconds = CpuSeconds() - start;
    fclose(map.log);
    log.entries = map.count;
    log.digest = Digest(map);
    log.kinds = KindDigest(map);
    log.full = result != 0;
    GiveBackArena(map);
    return seconds;
}

double WallSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// What the map file of a log costs.
struct MapCosts {
    std::vector<double> save = {};      ///< CPU seconds of a save of the whole map
    std::vector<double> saveWall = {};  ///< and its wall time, the syncs included
    std::vector<double> load = {};      ///< CPU seconds of a load
    std::vector<double> reload = {};    ///< CPU seconds of the pass over 1 % more and the save
    std::vector<double> newPart = {};   ///< CPU seconds of an analysis of that 1 % alone
};

// One round of the map file's costs on the dense log, grown by `grown` (its
// last 1 %): the map of the log without it saved and loaded, then the log
// with it analysed on from there and saved.
void MapRound(const Log& log, const std::string& grown, const std::string& more, MapCosts& costs) {
    std::string mapPath = log.path + ".QUV";
    LogMap map = {};
    map.log = fopen(log.path.c_str(), "rb");
    TakeArena(map, DefaultMapSize);
    ClearMap(map);
    Rooms = {};
    AnalyseQuietly(map);
    double cpu = CpuSeconds(), wall = WallSeconds();
    SaveMapFile(map, mapPath.c_str(), 0, 0);
    costs.save.push_back(CpuSeconds() - cpu);
    costs.saveWall.push_back(WallSeconds() - wall);
    fclose(map.log);
    GiveBackArena(map);

    LogMap loaded = {};
    TakeArena(loaded, DefaultMapSize);
    int32_t lastEntry = 0;
    int16_t spare = 0;
    cpu = CpuSeconds();
    LoadMapFile(loaded, mapPath.c_str(), &lastEntry, &spare);
    costs.load.push_back(CpuSeconds() - cpu);

    loaded.log = fopen(grown.c_str(), "rb");
    cpu = CpuSeconds();
    SilenceMessages(true);
    AnalyseOn(loaded);
    SilenceMessages(false);
    SaveMapFile(loaded, mapPath.c_str(), lastEntry, spare);
    costs.reload.push_back(CpuSeconds() - cpu);
    fclose(loaded.log);
    GiveBackArena(loaded);
    unlink(mapPath.c_str());

    // The new text alone, analysed from its own file.
    LogMap part = {};
    part.log = fopen(more.c_str(), "rb");
    TakeArena(part, DefaultMapSize);
    ClearMap(part);
    cpu = CpuSeconds();
    AnalyseQuietly(part);
    costs.newPart.push_back(CpuSeconds() - cpu);
    fclose(part.log);
    GiveBackArena(part);
}

void ReportMap(const Log& log, const MapCosts& costs, double grownMegabytes) {
    printf("map file of the %s: %u records, %.1f MB\n", log.name, log.entries,
           (16.0 + 8.0 * log.entries) / 1e6);
    printf("  save          %7.1f ms CPU %7.1f ms wall (syncs included)\n",
           Median(costs.save) * 1e3, Median(costs.saveWall) * 1e3);
    printf("  load          %7.1f ms CPU\n", Median(costs.load) * 1e3);
    double reload = Median(costs.reload), newPart = Median(costs.newPart);
    printf(
        "  reload of %.1f MB more (pass and save) %7.1f ms CPU, %.1f times an analysis"
        " of the new text alone (%.1f ms)\n",
        grownMegabytes, reload * 1e3, reload / newPart, newPart * 1e3);
}

/// A log of the bench in another encoding.
struct EncodedLog {
    const Log* of;                           ///< the Shift-JIS log it holds
    Encoding encoding;                       ///< its encoding
    std::string path = {};                   ///< the file in /tmp
    double megabytes = 0;                    ///< its size
    Encoding told = Encoding::ShiftJis;      ///< the encoding its bytes told
    uint64_t kinds = 0;                      ///< digest of its entries' kinds
    uint64_t sjisKinds = 0;                  ///< the same of the Shift-JIS log
    std::vector<double> analysisTimes = {};  ///< CPU seconds of each analysis run
    std::vector<double> sjisTimes = {};      ///< and of the Shift-JIS log's, in turn with them
};

// Writes the Shift-JIS log `from` in `encoding` into `to`; gives its megabytes.
double Convert(const std::string& from, Encoding encoding, const std::string& to) {
    FILE* in = fopen(from.c_str(), "rb");
    FILE* out = fopen(to.c_str(), "wb");
    if (!in || !out) {
        perror(to.c_str());
        exit(1);
    }
    static uint8_t block[1 << 16];
    static uint8_t encoded[EncodedCapacity(sizeof block)];
    EncodeState state = FreshEncoding();
    size_t written = 0;
    for (size_t got; (got = fread(block, 1, sizeof block, in)) > 0;) {
        size_t n = EncodeText(encoding, state, block, got, encoded);
        if (fwrite(encoded, 1, n, out) != n) {
            perror(to.c_str());
            exit(1);
        }
        written += n;
    }
    size_t n = FinishEncoding(encoding, state, encoded);
    if (fwrite(encoded, 1, n, out) != n || fclose(out) != 0) {
        perror(to.c_str());
        exit(1);
    }
    fclose(in);
    return static_cast<double>(written + n) / 1e6;
}

// The analysis of a first start: the encoding told from the log, then the pass.
double TimedEncodedAnalysis(EncodedLog& log, LogMap& map) {
    OpenForAnalysis(log.path, map);
    double start = CpuSeconds();
    log.told = ChosenEncoding(WeighStream(map.log, 0));
    SetStreamEncoding(map.log, log.told);
    AnalyseQuietly(map);
    double seconds = CpuSeconds() - start;
    SetStreamEncoding(map.log, Encoding::ShiftJis);
    fclose(map.log);
    log.kinds = KindDigest(map);
    GiveBackArena(map);
    return seconds;
}

// The times are a round's two runs, one after the other: the ratio is the
// median of the rounds' own, so that a stretch when other work slowed the
// machine slows both runs of a round and moves no figure but that round's.
void ReportEncoded(const EncodedLog& log) {
    double analysis = Median(log.analysisTimes), sjis = Median(log.sjisTimes);
    std::vector<double> ratios;
    for (size_t k = 0; k < log.analysisTimes.size(); ++k)
        ratios.push_back(log.analysisTimes[k] / log.sjisTimes[k]);
    printf("%s in %s: %.1f MB, told %s, %s\n", log.of->name, EncodingName(log.encoding),
           log.megabytes, EncodingName(log.told),
           log.kinds == log.sjisKinds ? "the Shift-JIS log's kinds" : "OTHER KINDS THAN SHIFT-JIS");
    printf("  analysis      %7.1f ms %7.1f MB/s   %.2f times the Shift-JIS log's (%.1f ms)\n",
           analysis * 1e3, log.megabytes / analysis, Median(ratios), sjis * 1e3);
}

void Report(const Log& log) {
    double getc = Median(log.getcTimes), memchr = Median(log.memchrTimes);
    double wc = Median(log.wcTimes), analysis = Median(log.analysisTimes);
    printf("%s: %.1f MB, %u entries%s, map digest %016llx\n", log.name, log.megabytes, log.entries,
           log.full ? " (the map ran full)" : "", static_cast<unsigned long long>(log.digest));
    printf("  getc_unlocked %7.1f ms %7.1f MB/s\n", getc * 1e3, log.megabytes / getc);
    printf("  read+memchr   %7.1f ms %7.1f MB/s\n", memchr * 1e3, log.megabytes / memchr);
    printf("  wc -l         %7.1f ms %7.1f MB/s\n", wc * 1e3, log.megabytes / wc);
    printf("  analysis      %7.1f ms %7.1f MB/s\n", analysis * 1e3, log.megabytes / analysis);
    printf(
        "  analysis/memchr %.2f   analysis/wc %.2f   analysis/getc %.2f"
        "   (CPU time, median of %d)\n",
        analysis / memchr, analysis / wc, analysis / getc, Runs);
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
                   {"long-message log", stem + "_long.log"},
                   {"dense log", stem + "_dense.log"}};
    size_t bytes = static_cast<size_t>(megabytes) << 20;
    logs[0].megabytes = WriteLog(logs[0].path, bytes, 0, PutSession, 12);
    logs[1].megabytes = WriteLog(logs[1].path, bytes, 0, PutLongSession, 150);
    int denseSessions =
        static_cast<int>((entries + 4 * DenseMessagesPerRoom - 1) / (4 * DenseMessagesPerRoom));
    logs[2].megabytes = WriteLog(logs[2].path, 0, denseSessions, PutDenseSession, 2);

    LogMap map = {};
    ResetSettings();

    for (Log& log : logs) {
        for (int run = 0; run < Runs; ++run) {
            log.getcTimes.push_back(GetcRead(log.path.c_str()));
            log.memchrTimes.push_back(MemchrRead(log.path.c_str()));
            log.wcTimes.push_back(WcLines(log.path.c_str()));
            log.analysisTimes.push_back(TimedAnalysis(log, map));
        }
        Report(log);
    }

    // The mixed and long-message logs in the other encodings.
    std::vector<EncodedLog> encoded;
    for (const Log* log : {&logs[0], &logs[1]})
        for (Encoding encoding : {Encoding::Utf8, Encoding::EucJp, Encoding::Iso2022Jp}) {
            EncodedLog copy{log, encoding};
            copy.path = log->path + "." + EncodingName(encoding);
            copy.megabytes = Convert(log->path, encoding, copy.path);
            encoded.push_back(copy);
        }
    for (EncodedLog& log : encoded) {
        EncodedLog sjis{log.of, Encoding::ShiftJis, log.of->path};
        for (int run = 0; run < Runs; ++run) {
            log.sjisTimes.push_back(TimedEncodedAnalysis(sjis, map));
            log.analysisTimes.push_back(TimedEncodedAnalysis(log, map));
        }
        log.sjisKinds = sjis.kinds;
        ReportEncoded(log);
        if (!getenv("QUV_BENCH_KEEP")) unlink(log.path.c_str());
    }

    // The dense log and a copy of it 1 % longer.
    Log& dense = logs[2];
    std::string grown = stem + "_grown.log";
    std::string copy = "cp " + dense.path + " " + grown;
    if (system(copy.c_str()) != 0) fprintf(stderr, "cannot copy the dense log\n");
    double more = WriteLog(stem + "_more.log", static_cast<size_t>(dense.megabytes * 1e4), 0,
                           PutDenseSession, 2);
    std::string append = "cat " + stem + "_more.log >> " + grown;
    if (system(append.c_str()) != 0) fprintf(stderr, "cannot grow the dense log\n");
    MapCosts costs;
    for (int run = 0; run < Runs; ++run) MapRound(dense, grown, stem + "_more.log", costs);
    ReportMap(dense, costs, more);
    unlink((stem + "_more.log").c_str());
    unlink(grown.c_str());
    if (!getenv("QUV_BENCH_KEEP"))
        for (Log& log : logs) unlink(log.path.c_str());
    return 0;
}

// Passing over lines unread changes nothing: the analysis gives the map, the
// room selection and the printed lines that a pass reading every line gives,
// on the fixtures and on logs shuffled together from lines that are headers,
// nearly headers, prompts and message text of every shape the reader treats
// apart (long lines, control bytes, a lead byte at the line end, LF and
// CR LF ends). And each recogniser refuses a line whose first two bytes it
// is said not to take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/classifier.h"
#include "analysis/recognisers.h"
#include "analysis/resume.h"
#include "logstore/map_file.h"
#include "settings/settings.h"
#include "support/sjis.h"
#include "support/test_files.h"
#include "support/test_map.h"
#include "text/line_reader.h"

namespace {

/// What one pass left behind.
struct Outcome {
    int16_t result;               ///< what the pass gave
    std::vector<uint32_t> ends;   ///< the map's end positions
    std::vector<uint32_t> words;  ///< and its words
    RoomSelection rooms;          ///< the room selection afterwards
    std::string printed;          ///< standard output
    uint32_t position;            ///< ReadPosition afterwards
};

// One pass over `log` with a map that fills at `capacity` records; or, for
// the pass that passes over lines and `resumeAt` not 0, a pass over the first
// `resumeAt` bytes and the grown log analysed on (which gives what one pass
// over the whole log gives).
Outcome Run(const std::string& log, bool everyLine, uint8_t strict, size_t resumeAt,
            uint32_t capacity) {
    ResetSettings();
    TheSettings.StrictNumbering = strict;
    Rooms = {};
    bool resume = resumeAt != 0 && !everyLine;
    test_files::TestMap test(capacity, resume ? log.substr(0, resumeAt) : log);
    testing::internal::CaptureStdout();
    int16_t result = everyLine ? AnalyseEveryLine(test.map) : AnalyseLog(test.map);
    if (resume && result == 0) {
        fseek(test.map.log, 0, SEEK_END);
        fwrite(log.data() + resumeAt, 1, log.size() - resumeAt, test.map.log);
        result = AnalyseOn(test.map) == Analysis::Done ? 0 : -1;
    }
    Outcome out{result, {}, {}, Rooms, testing::internal::GetCapturedStdout(), ReadPosition};
    out.ends.assign(test.map.ends, test.map.ends + test.map.count);
    out.words.assign(test.map.words, test.map.words + test.map.count);
    return out;
}

// The pass that passes over lines against the one that reads every line:
// the same map always; the same rooms, lines printed and position when both
// were one pass (a resumed analysis prints twice and sets out anew).
void ExpectSameOutcome(const std::string& log, uint8_t strict, size_t resumeAt = 0,
                       uint32_t capacity = 4096) {
    Outcome read = Run(log, true, strict, resumeAt, capacity);
    Outcome passed = Run(log, false, strict, resumeAt, capacity);
    ASSERT_EQ(passed.result, read.result);
    ASSERT_EQ(passed.ends, read.ends);
    ASSERT_EQ(passed.words, read.words);
    if (resumeAt != 0) return;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(&passed.rooms), sizeof passed.rooms),
              std::string(reinterpret_cast<const char*>(&read.rooms), sizeof read.rooms));
    ASSERT_EQ(passed.printed, read.printed);
    ASSERT_EQ(passed.position, read.position);
}

TEST(PassingOverLines, ChangesNothingOnTheFixtures) {
    for (const char* name : {"normal.log", "rooms.log", "strict.log", "mail.log", "homeparty.log",
                             "listing.log", "noeol.log", "resume.log"}) {
        SCOPED_TRACE(name);
        std::string log = test_files::ReadFile(std::string(QUV_FIXTURES) + "/analysis/" + name);
        ExpectSameOutcome(log, 1);
        ExpectSameOutcome(log, 0, log.size() / 2);
    }
}

// Lines that open entries, lines a byte or a column away from that, and
// message text in the shapes the reader and the recognisers tell apart.
std::vector<std::string> Vocabulary() {
    std::string kanji = Sjis("箱根の旧街道は石畳が残っていて、とても雰囲気がありますね。");
    std::string wrap =
        Sjis("川崎宿の本陣跡には小さな説明板が立っているだけでしたが、それでも往時の");
    return {
        Sjis("ようこそNIFTY-Serveへ"),
        Sjis("ようこそNIFTY SERVEへ"),
        Sjis("よろしくお願いします。"),
        Sjis("＞GO FCMD"),
        Sjis("＞MAIL"),
        Sjis("＞BUL"),
        Sjis("＞GO HP"),
        Sjis("＞ANN"),
        Sjis("＞BYE"),
        Sjis("＞だめです"),
        "FORUM>MES 3",
        "FORUM>MES",
        "FORUM>MRE M:1-3,7",
        "FORUM>RX 5",
        "FORUM>GO PATIO",
        "FORUM>RE 12",
        "FORUM>REA",
        "FORUM> #12,13",
        "FORUM>#12, 14 ,15",
        "CCS(3)>MRE",
        "PATIO(A)>MOV",
        "HP>MOVE KLM20931",
        "MAIL>REA",
        "BBS>REA",
        "LIB>E",
        "FOREST>MES 3",
        Line(63, {{0, "- FCMD MES( 3):東海道"}, {53, "96/03/07 -"}}),
        Line(63, {{0, "- FCMD MES( 5):東海道"}, {53, "96/03/07 -"}}),
        Line(63, {{0, "- FCMD MES(21):東海道"}, {53, "96/03/07 -"}}),
        Line(63, {{0, "-- FCMD MES( 3):東海道"}, {53, "96/03/07 -"}}),
        Sjis("－会議室 3 街道の食べ物  発言数 :9  未読 :2 －"),
        Sjis("－会議室 3 街道の食べ物"),
        Line(60, {{0, "012/040   ABC12345  山田"}, {36, "96/03/07 13:45"}}),
        Line(60, {{0, "013/040   ABC12345  山田"}, {36, "96/03/07 13:45"}}),
        Line(60, {{0, "00015/00040 ABC12345  山田"}, {38, "96/03/07 13:45"}}),
        Line(37, {{0, "014/040   ABC12345  山田"}}),
        "( 3)   96/03/07 13:45  x",
        "( 5)   96/03/07 13:45   12" + Sjis("へのコメント"),
        Line(54, {{0, " 5"}, {3, "こんにちは"}, {22, "ABC12345"}, {40, "96/03/07 13:45"}}),
        Line(54, {{0, " 4"}, {3, "こんにちは"}, {22, "ABC12345"}, {40, "96/03/07 13:45"}}),
        Line(43, {{0, " 3"}, {3, "x"}, {22, "ABC12345"}, {32, "03/07"}, {38, "山田"}}),
        Sjis("    題名：こんにちは"),
        Sjis("    題名 こんにちは"),
        std::string("---/ Sent mail /---------------------/ 96/03/07 13:45 ") +
            std::string(19, '-'),
        Line(40, {{0, "003  [96/03/07 13:45]  ABC12345 x"}}),
        Line(40, {{0, "004  [96/03/07 13:45]  ABC12345 x"}}),
        Line(40, {{0, " 10   ABC12345   3/07 x"}}),
        Line(40, {{0, "  9   ABC12345   3/07 x"}}),
        Line(30, {{1, "  3  96/03/07"}}),
        Line(30, {{1, "  2  96/03/07"}}),
        Sjis("　先週の日曜日、品川から川崎まで歩いてきました。"),
        "> " + kanji,
        kanji,
        wrap + wrap + kanji,                     // a long line in pieces
        std::string(79, 'a') + "\x88\x9f tail",  // a character at the width
        kanji.substr(0, 9),                      // ends in a lead byte: the line end is text
        "1996" + kanji,
        " " + kanji,
        "-" + kanji,
        "A\tB " + kanji,
        "A\x1b[0mB",
        "AB\bC",
        "\b",
        std::string("A\0B", 3),
        "x\ry",
        "",
        "",
        "",
    };
}

std::string ShuffledLog(std::mt19937& random, const std::vector<std::string>& words) {
    std::string log;
    size_t lines = 20 + random() % 300;
    bool feedsOnly = random() % 4 == 0;
    for (size_t k = 0; k < lines; ++k) {
        log += words[random() % words.size()];
        log += feedsOnly || random() % 40 == 0 ? "\n" : "\r\n";
    }
    if (random() % 3 == 0) log += words[random() % words.size()];  // a last line still open
    return log;
}

TEST(PassingOverLines, ChangesNothingOnShuffledLogs) {
    std::mt19937 random(20250101);
    const std::vector<std::string> words = Vocabulary();
    for (int trial = 0; trial < 300; ++trial) {
        std::string log = ShuffledLog(random, words);
        SCOPED_TRACE("trial " + std::to_string(trial));
        size_t resumeAt = trial % 3 == 0 ? log.find('\n', log.size() / 3) + 1 : 0;
        // A map that runs full too, in one pass (a resumed one keeps the map it had).
        uint32_t capacity = trial % 10 == 0 && resumeAt == 0 ? 8 : 4096;
        ExpectSameOutcome(log, static_cast<uint8_t>(trial % 2), resumeAt, capacity);
    }
}

/// A recogniser and the line starts it is said to take.
struct Recogniser {
    const char* name;                                 ///< for the failure message
    bool (*mayTake)(uint8_t first, uint8_t second);   ///< its LineStart test
    bool (*takes)(const char* line, int16_t length);  ///< it takes the line
};

template <const LineStart::Bytes& Bytes>
bool MayTake(uint8_t first, uint8_t second) {
    return LineStart::Takes(Bytes, first, second);
}

const Recogniser Recognisers[] = {
    {"room header", MayTake<LineStart::RoomHeader>,
     [](const char* l, int16_t n) { return MatchRoomHeader(l, n, nullptr) != 0; }},
    {"room banner", MayTake<LineStart::RoomBanner>,
     [](const char* l, int16_t n) { return MatchRoomBanner(l, n) != 0; }},
    {"forum header", MayTake<LineStart::ForumHeader>,
     [](const char* l, int16_t) { return MatchForumHeader(l) != 0; }},
    {"mail header", MayTake<LineStart::MailHeader>,
     [](const char* l, int16_t n) { return MatchMailHeader(l, n) != 0; }},
    {"sent-mail divider", MayTake<LineStart::SentMailDivider>,
     [](const char* l, int16_t n) { return IsSentMailDivider(l, n) != 0; }},
    {"HomeParty header", MayTake<LineStart::HomePartyHeader>,
     [](const char* l, int16_t n) { return MatchHomePartyHeader(l, n) != 0; }},
    {"bulletin line", MayTake<LineStart::BulletinLine>,
     [](const char* l, int16_t n) { return MatchBulletinLine(l, n) != 0; }},
    {"login notice", MayTake<LineStart::LoginNotice>,
     [](const char* l, int16_t n) { return MatchLoginNotice(l, n) != 0; }},
    {"number list", MayBeginPrompt, [](const char* l, int16_t) { return MatchNumberList(l) != 0; }},
    {"prompt", MayBeginPrompt, [](const char* l, int16_t) { return MatchPrompt(l) != 0; }},
    {"command", MayBeginPrompt,
     [](const char* l, int16_t) {
         RoomCommand rooms{};
         uint16_t kind = ClassifyLine(l, nullptr, &rooms);
         return kind != 0 || rooms.leavesRoom || rooms.choice != RoomChoice::None;
     }},
};

// The vocabulary's lines and random changes of one byte of them: a test said
// not to take a line's first two bytes takes nothing.
TEST(PassingOverLines, RecognisersRefuseTheStartsTheyDoNotTake) {
    std::mt19937 random(7);
    std::vector<std::string> lines = Vocabulary();
    for (int k = 0; k < 20000; ++k) {
        std::string line = lines[random() % lines.size()];
        if (!line.empty()) line[random() % line.size()] = static_cast<char>(random());
        lines.push_back(line);
    }
    std::vector<bool> seen(sizeof Recognisers / sizeof Recognisers[0]);
    for (const std::string& raw : lines) {
        char line[LineBufferSize] = {};
        auto length = static_cast<int16_t>(std::min<size_t>(raw.size(), LineWidth));
        memcpy(line, raw.data(), static_cast<size_t>(length));
        auto first = static_cast<uint8_t>(line[0]);
        auto second = static_cast<uint8_t>(length > 1 ? line[1] : '\n');
        for (const Recogniser& test : Recognisers) {
            bool takes = test.takes(line, length);
            EXPECT_TRUE(test.mayTake(first, second) || !takes) << test.name << ": " << raw;
            if (takes) seen[static_cast<size_t>(&test - Recognisers)] = true;
        }
    }
    // The vocabulary holds a line each of them takes, so the shuffled logs meet them all.
    for (size_t k = 0; k < seen.size(); ++k) EXPECT_TRUE(seen[k]) << Recognisers[k].name;
}

}  // namespace

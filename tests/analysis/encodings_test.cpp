// The analysis of a log in UTF-8, EUC-JP or ISO-2022-JP against the
// analysis of its Shift-JIS form: the first analysis tells the encoding,
// and every entry is of the same kind and ends where the same Shift-JIS
// entry ends, counted in the log's own bytes; a log that grew is analysed
// on as one pass over it would be, also when its first part held nothing but
// ASCII and the part added tells the encoding.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/classifier.h"
#include "analysis/resume.h"
#include "logstore/entry_kind.h"
#include "logstore/log_map.h"
#include "settings/settings.h"
#include "support/encoded_log.h"
#include "support/generated_log.h"
#include "support/test_files.h"
#include "support/test_map.h"
#include "text/line_reader.h"

namespace {

using encoded_log::OtherEncodings;
using Records = std::vector<std::pair<uint32_t, uint32_t>>;  // end, kind

Records RecordsOf(const LogMap& map) {
    Records records;
    for (uint32_t k = 0; k < map.count; ++k)
        records.push_back({map.ends[k], map.words[k] & KindMask});
    return records;
}

/// A map over a log, given back to Shift-JIS at its end.
struct Analysed {
    test_files::TestMap t;
    explicit Analysed(const std::string& log) : t(1 << 16, log) {}
    ~Analysed() { SetStreamEncoding(t.map.log, Encoding::ShiftJis); }
    Analysis On() {
        Rooms = {};
        test_files::CapturedStdout quiet;
        Analysis outcome = AnalyseOn(t.map);
        quiet.Take();
        return outcome;
    }
};

/// The records of a first analysis of `log`, with the encoding it told.
Records FirstAnalysis(const std::string& log, Encoding* told = nullptr) {
    Analysed a(log);
    EXPECT_EQ(a.On(), Analysis::Done);
    if (told) *told = a.t.map.encoding;
    return RecordsOf(a.t.map);
}

/// The Shift-JIS records with their ends carried over to the encoded log.
Records Carried(Records records, const std::vector<size_t>& offsets) {
    for (auto& record : records) record.first = static_cast<uint32_t>(offsets[record.first]);
    return records;
}

const std::string ModemTalk = [] {
    std::string talk;
    while (talk.size() < 20 * 1024) talk += "ATZ\r\nOK\r\nATDT 03-0000-0000\r\nNO CARRIER\r\n";
    return talk;
}();

struct Log {
    const char* name;
    std::string sjis;
};

std::vector<Log> Logs() {
    return {
        {"demo", test_files::ReadFile(QUV_DATA "/demo.log")},
        {"generated", generated_log::Generate(20, 300 * 1024).text},
        {"after 20 KB of ASCII", ModemTalk + test_files::ReadFile(QUV_DATA "/demo.log")},
    };
}

class EncodedLogs : public testing::Test {
protected:
    void SetUp() override { ResetSettings(); }
};

TEST_F(EncodedLogs, GiveTheShiftJisEntriesAtTheLogsOwnOffsets) {
    for (const Log& log : Logs()) {
        SCOPED_TRACE(log.name);
        Encoding told = Encoding::Utf8;
        Records plain = FirstAnalysis(log.sjis, &told);
        EXPECT_EQ(told, Encoding::ShiftJis);
        ASSERT_GT(plain.size(), 50u);
        for (Encoding encoding : OtherEncodings) {
            SCOPED_TRACE(EncodingName(encoding));
            std::vector<size_t> offsets;
            std::string bytes = encoded_log::Encoded(encoding, log.sjis, &offsets);
            EXPECT_EQ(FirstAnalysis(bytes, &told), Carried(plain, offsets));
            EXPECT_EQ(told, encoding);
        }
        // With a byte order mark, every entry but the first has three bytes more.
        std::vector<size_t> offsets;
        std::string bytes =
            "\xEF\xBB\xBF" + encoded_log::Encoded(Encoding::Utf8, log.sjis, &offsets);
        for (size_t& offset : offsets) offset += 3;
        EXPECT_EQ(FirstAnalysis(bytes), Carried(plain, offsets));
    }
}

// Invalid sequences take the place of a character each ("〓"): the log
// gives the entries of its Shift-JIS form with "〓" in their place.
TEST_F(EncodedLogs, InvalidBytesAreNoReasonToStop) {
    std::string sjis = test_files::ReadFile(QUV_DATA "/demo.log");
    std::string plain, coded;
    std::map<uint32_t, uint32_t> lineStarts{{0, 0}};
    int lines = 0;
    for (size_t start = 0, end; start < sjis.size(); start = end) {
        end = sjis.find('\n', start);
        end = end == std::string::npos ? sjis.size() : end + 1;
        std::string line = sjis.substr(start, end - start);
        std::string codedLine = encoded_log::Encoded(Encoding::Utf8, line);
        // Two of them before the line end of some lines.
        if (++lines % 15 == 0 && line.size() >= 2) {
            line.insert(line.size() - 2, "\x81\xAC\x81\xAC");
            codedLine.insert(codedLine.size() - 2, "\xFF\xE3\x81");
        }
        plain += line;
        coded += codedLine;
        lineStarts[static_cast<uint32_t>(plain.size())] = static_cast<uint32_t>(coded.size());
    }
    Records expected = FirstAnalysis(plain);
    for (auto& record : expected) record.first = lineStarts.at(record.first);
    Encoding told = Encoding::ShiftJis;
    EXPECT_EQ(FirstAnalysis(coded, &told), expected);
    EXPECT_EQ(told, Encoding::Utf8);
}

// The log grows in chunks cut at random bytes, inside characters too.
TEST_F(EncodedLogs, AGrownLogIsAnalysedOnAsOnePassOverIt) {
    std::mt19937 random(2024);
    const std::string japanese = generated_log::Generate(21, 120 * 1024).text;
    for (const std::string& sjis : {japanese, ModemTalk + japanese}) {
        std::string log = encoded_log::Encoded(Encoding::Utf8, sjis);
        Analysed grown("");
        size_t done = 0;
        for (int chunk = 0; done < log.size(); ++chunk) {
            size_t cut = chunk == 0 ? ModemTalk.size() - 7 : done + random() % 40000;
            if (cut > log.size()) cut = log.size();
            SCOPED_TRACE("grown to " + std::to_string(cut));
            std::fseek(grown.t.map.log, 0, SEEK_END);
            std::fwrite(log.data() + done, 1, cut - done, grown.t.map.log);
            std::fflush(grown.t.map.log);
            done = cut;
            ASSERT_EQ(grown.On(), Analysis::Done);
            Encoding told = Encoding::ShiftJis;
            ASSERT_EQ(RecordsOf(grown.t.map), FirstAnalysis(log.substr(0, cut), &told));
            EXPECT_EQ(grown.t.map.encoding, told);
        }
        EXPECT_EQ(grown.t.map.encoding, Encoding::Utf8);
    }
}

// What the user names is not second-guessed, and a log analysed as
// Shift-JIS with Japanese in it stays so when UTF-8 is added.
TEST_F(EncodedLogs, TheEncodingIsToldOnceUnlessNamed) {
    std::string sjis = test_files::ReadFile(QUV_DATA "/demo.log");
    Analysed named(encoded_log::Encoded(Encoding::EucJp, sjis));
    named.t.map.encodingGiven = true;
    named.t.map.encoding = Encoding::Utf8;
    SetLogEncoding(named.t.map, Encoding::Utf8);
    ASSERT_EQ(named.On(), Analysis::Done);
    EXPECT_EQ(named.t.map.encoding, Encoding::Utf8);
    EXPECT_EQ(StreamEncoding(named.t.map.log), Encoding::Utf8);

    Analysed mixed(sjis);
    ASSERT_EQ(mixed.On(), Analysis::Done);
    uint32_t count = mixed.t.map.count;
    std::fseek(mixed.t.map.log, 0, SEEK_END);
    std::string more = encoded_log::Encoded(Encoding::Utf8, sjis);
    std::fwrite(more.data(), 1, more.size(), mixed.t.map.log);
    std::fflush(mixed.t.map.log);
    ASSERT_EQ(mixed.On(), Analysis::Done);
    EXPECT_EQ(mixed.t.map.encoding, Encoding::ShiftJis);
    EXPECT_GT(mixed.t.map.count, count);
}

}  // namespace

// A grown log against one pass over the whole of it: logs grown in chunks cut
// at random bytes (inside lines, characters, CR LF pairs and header pairs)
// must be indexed after every chunk exactly as one pass over what is there
// would index them, with the marks kept on their entries; a log of 4 GiB is
// refused; and a file that replaced the log is analysed beside the map.
#include "analysis/resume.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/classifier.h"
#include "logstore/entry_kind.h"
#include "logstore/log_map.h"
#include "settings/settings.h"
#include "support/sjis.h"
#include "support/test_files.h"
#include "support/test_map.h"

namespace {

using Records = std::vector<std::pair<uint32_t, uint32_t>>;  // end, kind

std::string Fixture(const std::string& name) {
    return test_files::ReadFile(std::string(QUV_FIXTURES) + "/analysis/" + name);
}

Records RecordsOf(const LogMap& map) {
    Records records;
    for (uint32_t k = 0; k < map.count; ++k)
        records.push_back({map.ends[k], map.words[k] & KindMask});
    return records;
}

// Runs `pass` with its progress lines silenced.
template <class Pass>
auto Quietly(Pass pass) {
    testing::internal::CaptureStdout();
    auto result = pass();
    testing::internal::GetCapturedStdout();
    return result;
}

// The records one pass over `log` gives, as a first start on it would.
Records OnePass(const std::string& log) {
    test_files::TestMap t(4096, log);
    Rooms = {};
    EXPECT_EQ(Quietly([&] { return AnalyseLog(t.map); }), 0);
    return RecordsOf(t.map);
}

void Append(LogMap& map, const std::string& bytes) {
    fseek(map.log, 0, SEEK_END);
    fwrite(bytes.data(), 1, bytes.size(), map.log);
    fflush(map.log);
}

/// Where an entry begins and what it is.
using Place = std::pair<uint32_t, uint16_t>;

Place PlaceOf(const LogMap& map, int32_t i) { return {StartOf(map, i), KindOf(map, i)}; }

// The entry at `place`, or -1.
int32_t EntryAt(const LogMap& map, Place place) {
    for (uint32_t i = 0; i <= map.count; ++i)
        if (PlaceOf(map, static_cast<int32_t>(i)) == place) return static_cast<int32_t>(i);
    return -1;
}

// Grows `log` chunk by chunk at `cuts` and checks the map after each chunk
// against one pass over the text so far. Before each chunk the entry last
// before the end and the first message get a mark, which must stay with them.
void GrowAndCompare(const std::string& log, std::vector<size_t> cuts) {
    std::string all;
    for (size_t cut : cuts) all += std::to_string(cut) + " ";
    SCOPED_TRACE("cuts " + all);
    cuts.push_back(log.size());
    test_files::TestMap grown(8192, "");
    Rooms = {};
    size_t done = 0;
    std::vector<Place> marked;  // the entries marked so far
    for (size_t cut : cuts) {
        if (cut < done) continue;
        SCOPED_TRACE("grown to " + std::to_string(cut) + " of " + std::to_string(log.size()));
        if (grown.map.count > 0) {
            int32_t last = static_cast<int32_t>(grown.map.count - 1);
            ChangeBangMark(grown.map, last, MarkOp::Set);
            marked.push_back(PlaceOf(grown.map, last));
        }
        Append(grown.map, log.substr(done, cut - done));
        done = cut;
        // Whatever another pass left in the room selection must not matter.
        Rooms.currentRoom = 9;
        ASSERT_EQ(Quietly([&] { return AnalyseOn(grown.map); }), Analysis::Done);
        ASSERT_EQ(RecordsOf(grown.map), OnePass(log.substr(0, cut)));
        for (const Place& place : marked) {
            int32_t e = EntryAt(grown.map, place);
            ASSERT_GE(e, 0) << "an entry that began at " << place.first << " is gone";
            if (HasMapEntry(grown.map, e)) {
                EXPECT_NE(grown.map.words[e] & EntryFlag::BangMark, 0u) << "entry " << e;
            }
        }
    }
}

class ResumeTest : public testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        Rooms = {};
    }
};

// The case a start-over at the old end got wrong: the new text begins with
// message headers, which a pass without context reads as a listing to its end.
TEST_F(ResumeTest, TextThatBeginsWithMessageHeadersIsReadInTheRoomItBelongsTo) {
    const std::string whole = Fixture("resume.log");
    GrowAndCompare(whole, {whole.find("013/040")});
}

TEST_F(ResumeTest, LogsGrownInChunksCutAtRandomBytesGiveTheMapOfOnePass) {
    std::vector<std::pair<const char*, std::string>> logs = {
        {"demo", test_files::ReadFile(QUV_DATA "/demo.log")},
    };
    for (const char* name : {"normal.log", "rooms.log", "listing.log", "mail.log", "homeparty.log",
                             "strict.log", "noeol.log", "resume.log"})
        logs.push_back({name, Fixture(name)});
    std::mt19937 random(19);
    for (const auto& [name, log] : logs) {
        SCOPED_TRACE(name);
        for (int round = 0; round < 12; ++round) {
            std::vector<size_t> cuts;
            for (int k = 0; k < 5; ++k) cuts.push_back(random() % (log.size() + 1));
            std::sort(cuts.begin(), cuts.end());
            GrowAndCompare(log, cuts);
        }
    }
}

TEST_F(ResumeTest, CutsBetweenCrAndLfInsideACharacterAndInsideAHeaderPair) {
    const std::string log = test_files::ReadFile(QUV_DATA "/demo.log");
    size_t header = log.find(Sjis("旅がらす"));
    ASSERT_NE(header, std::string::npos);
    size_t secondLine = log.find('\n', header) + 1;
    GrowAndCompare(log, {log.find("\r\n") + 1, header + 1, secondLine, secondLine + 3,
                         log.find("\r\n", secondLine) + 1});
}

TEST_F(ResumeTest, ALogOf4GiBIsRefusedAndTheMapKept) {
    test_files::TestMap t(64, "FORUM>SAY\r\n");
    ASSERT_EQ(Quietly([&] { return AnalyseOn(t.map); }), Analysis::Done);
    Records before = RecordsOf(t.map);
    uint32_t stamp = t.map.stamp;
    ASSERT_EQ(ftruncate(fileno(t.map.log), static_cast<off_t>(1ULL << 32)), 0);  // sparse
    EXPECT_EQ(Quietly([&] { return AnalyseOn(t.map); }), Analysis::TooLarge);
    EXPECT_EQ(RecordsOf(t.map), before);
    EXPECT_EQ(t.map.stamp, stamp);
    EXPECT_EQ(t.words[t.map.count], 0u) << "no slot past the end is left filled";
}

TEST_F(ResumeTest, AFullIndexKeepsTheMapAsItWas) {
    std::string log;
    for (int k = 0; k < 60; ++k) log += "FORUM>SAY\r\n";
    test_files::TestMap t(64, log.substr(0, 20 * 11));
    ASSERT_EQ(Quietly([&] { return AnalyseOn(t.map); }), Analysis::Done);
    Records before = RecordsOf(t.map);
    Append(t.map, log.substr(20 * 11));
    EXPECT_EQ(Quietly([&] { return AnalyseOn(t.map); }), Analysis::IndexFull);
    EXPECT_EQ(RecordsOf(t.map), before);
    for (uint32_t k = t.map.count; k < t.map.capacity; ++k) ASSERT_EQ(t.words[k] | t.ends[k], 0u);
}

// A file put in the log's place: its own map, made beside the old one, takes
// the flags of the entries both share; the old map stays as it was.
TEST_F(ResumeTest, AFileThatReplacedTheLogIsAnalysedBesideTheMap) {
    const std::string old = "FORUM>SAY\r\nhello\r\nFORUM>SAY\r\nbye\r\n";
    test_files::TestMap t(64, old);
    ASSERT_EQ(Quietly([&] { return AnalyseOn(t.map); }), Analysis::Done);
    ASSERT_EQ(RecordsOf(t.map), (Records{{0, 17}, {18, 17}, {34, 18}}));
    ChangeReplyMark(t.map, 1, MarkOp::Set);  // the first comment, unchanged in the new file
    ChangeBangMark(t.map, 2, MarkOp::Set);   // the last one, which the new file lengthens
    Records before = RecordsOf(t.map);
    FILE* replaced = std::tmpfile();
    const std::string next = old.substr(0, 29) + "bye, all\r\nFORUM>BYE\r\n";
    fwrite(next.data(), 1, next.size(), replaced);

    LogMap made{};
    ASSERT_EQ(Quietly([&] { return AnalyseBeside(t.map, replaced, &made); }), Analysis::Done);
    EXPECT_EQ(RecordsOf(made), (Records{{0, 17}, {18, 17}, {39, 11}, {50, 18}}));
    EXPECT_EQ(made.words[1] & EntryFlag::All, EntryFlag::ReplyMark);
    EXPECT_EQ(made.words[2] & EntryFlag::All, EntryFlag::BangMark);
    EXPECT_EQ(SameEntryIn(t.map, 2, made), 2);
    EXPECT_EQ(RecordsOf(t.map), before);
    ForgetBeside(t.map, made);
    for (uint32_t k = t.map.count; k < t.map.capacity; ++k) ASSERT_EQ(t.words[k] | t.ends[k], 0u);
    fclose(replaced);
}

}  // namespace

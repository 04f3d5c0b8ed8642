// A map read back against its log: the maps a fresh analysis makes of the
// fixtures fit, forged ones do not, and a log that grew is noticed.
#include "analysis/map_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "analysis/analysis.h"
#include "analysis/classifier.h"
#include "logstore/entry_kind.h"
#include "settings/settings.h"
#include "support/test_map.h"

namespace {

using test_files::TestMap;

// Binary mode keeps CR and LF as they are in the file, so the boundaries count the log's real
// bytes. A file that cannot be opened gives an empty string, not a failure here.
std::string Fixture(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The order matters: the forging test takes the demo log by its index, Logs[5].
const std::string Logs[] = {
    std::string(QUV_FIXTURES) + "/analysis/normal.log",
    std::string(QUV_FIXTURES) + "/analysis/mail.log",
    std::string(QUV_FIXTURES) + "/analysis/homeparty.log",
    std::string(QUV_FIXTURES) + "/analysis/rooms.log",
    std::string(QUV_FIXTURES) + "/pad/session.log",
    std::string(QUV_DATA) + "/demo.log",
};

/// A map a fresh analysis made of `log`.
struct Analysed : TestMap {
    // Rooms is global and the analysis changes it, so it is cleared before AnalyseLog; otherwise
    // the selection left by one log would carry over into the next. It keeps the state this
    // analysis ended with, which the forging test relies on.
    explicit Analysed(const std::string& log) : TestMap(1024, log) {
        ResetSettings();
        Rooms = {};
        testing::internal::CaptureStdout();
        EXPECT_EQ(AnalyseLog(map), 0);
        testing::internal::GetCapturedStdout();
    }
};

TEST(FaultAgainstLog, EveryMapTheAnalysisMakesFitsItsLog) {
    for (const std::string& name : Logs) {
        SCOPED_TRACE(name);
        Analysed t(Fixture(name));
        // With a nearly empty map the checks below would pass without showing anything.
        ASSERT_GT(t.map.count, 2);
        EXPECT_EQ(FaultAgainstLog(t.map), nullptr);
        // Every boundary on its own, not only the sampled ones.
        for (uint16_t k = 0; k < t.map.count; ++k) {
            // In a map of one record, that record is both the first and the last, so the check
            // cannot pass it over as it may when sampling a longer map. The log is read again
            // because each TestMap is made from its own copy of the text.
            TestMap one(1, Fixture(name));
            one.Fill({{t.ends[k], t.words[k]}});
            EXPECT_EQ(FaultAgainstLog(one.map), nullptr) << "boundary " << k;
        }
    }
}

TEST(FaultAgainstLog, AForgedBoundaryIsFound) {
    const std::string log = Fixture(Logs[5]);
    struct {
        const char* name;
        int64_t shift;  ///< added to the boundary's position
        uint32_t kind;  ///< the kind it is given; 0 keeps its own
    } cases[] = {
        {"one byte into its line", 1, 0},
        {"onto the LF of the line end before it", -1, 0},
        {"onto the CR of the line end before it", -2, 0},
        {"another kind", 0, EntryKind::BulletinMessage},
        {"a message kind at a command line", 0, EntryKind::ForumMessage},
    };
    // The map is analysed afresh for each case, so one forgery does not add to the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Analysed t(log);
        // Taken after the analysis, which leaves its own selection in Rooms. The comparison at the
        // end of the case shows that FaultAgainstLog puts nothing of its own into that global.
        RoomSelection rooms = Rooms;
        uint16_t k = 0;  // the first boundary is always one the check reads
        // If the entry already had this kind, the last case would forge nothing and its
        // expectation would be wrong.
        ASSERT_NE(t.words[k] & KindMask, EntryKind::ForumMessage);
        t.ends[k] = static_cast<uint32_t>(t.ends[k] + c.shift);
        // Only the bits under KindMask are replaced; whatever else the word holds stays, so the
        // kind alone can be the reason for a fault.
        if (c.kind != 0) t.words[k] = (t.words[k] & ~KindMask) | c.kind;
        EXPECT_NE(FaultAgainstLog(t.map), nullptr);
        EXPECT_EQ(memcmp(&Rooms, &rooms, sizeof rooms), 0) << "the room selection changed";
    }
}

// Samples above entry 65,535 are read where they are, and the last boundary is
// always read: a map whose records above 65,536 are forged does not pass.
TEST(FaultAgainstLog, AMapOfMoreThan65536RecordsIsCheckedToItsEnd) {
    // The line is 11 bytes long, so record k ends at 11 * (k + 1): record 0 at 11, record 65,536
    // at 720,907 and the last at 1,540,000, the size of the log. The map is filled by hand from
    // this rule, without an analysis.
    const std::string line = "FORUM>BUL\r\n";
    constexpr uint32_t Lines = 140000;
    std::string log;
    log.reserve(line.size() * Lines);
    for (uint32_t k = 0; k < Lines; ++k) log += line;
    struct {
        const char* name;
        uint32_t from;  ///< the first record forged
        uint32_t kind;  ///< the kind the forged records get
        int64_t shift;  ///< added to the last boundary
        bool fits;
    } cases[] = {
        {"as made", Lines, 0, 0, true},
        {"kinds above 65,536 forged", 65536, EntryKind::DataLibrary, 0, false},
        {"the last boundary off the log's end", Lines, 0, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestMap t(Lines, log);
        // Stops one short of the end, since the last record is the EndOfLog set below. A case with
        // from equal to Lines therefore forges no kind.
        for (uint32_t k = 0; k + 1 < Lines; ++k) {
            t.ends[k] = static_cast<uint32_t>(line.size() * (k + 1));
            t.words[k] = k >= c.from ? c.kind : uint32_t{EntryKind::BulletinBoard};
        }
        // A shift of -1 puts the boundary on the LF of the last line, at 1,539,999.
        t.ends[Lines - 1] = static_cast<uint32_t>(log.size() + c.shift);
        t.words[Lines - 1] = EntryKind::EndOfLog;
        t.map.count = Lines;
        EXPECT_EQ(FaultAgainstLog(t.map) == nullptr, c.fits);
    }
}

TEST(FaultAgainstLog, TheMapOfAnotherLogIsFound) {
    for (const std::string& mine : Logs)
        for (const std::string& other : Logs) {
            if (mine == other) continue;
            SCOPED_TRACE(mine + " checked against " + other);
            Analysed t(Fixture(mine));
            TestMap wrong(1024, Fixture(other));
            wrong.Fill({});
            // Only the positions and words are carried over; the log behind the map stays the
            // other one, which is what makes the map wrong.
            for (uint16_t k = 0; k < t.map.count; ++k) {
                wrong.ends[k] = t.ends[k];
                wrong.words[k] = t.words[k];
            }
            wrong.map.count = t.map.count;
            // A last boundary past the end of the other log gives the mismatch away by size alone.
            // What remains are the harder pairs, where the lines themselves have to show it.
            if (t.ends[t.map.count - 1] > Fixture(other).size()) continue;  // the size tells
            EXPECT_NE(FaultAgainstLog(wrong.map), nullptr);
        }
}

TEST(FaultAgainstLog, ABoundaryMustBeWhereTheLineReaderStartsALine) {
    // SAY at a forum prompt is classified as PostComment, the kind given to the boundary below, so
    // the kind fits and only the position decides. The line reader cuts long lines into pieces of
    // 80 bytes: after 80 bytes of y a piece starts at 80, and 81 is inside it. The last case
    // differs: 5000 is not a multiple of 80 (62 pieces end at 4960), yet it is accepted, as no
    // line end lies near enough to count from.
    const std::string say = "FORUM>SAY\r\n";
    struct {
        const char* name;
        std::string log;
        uint32_t boundary;
        bool fits;
    } cases[] = {
        {"after CR LF", "x\r\n" + say, 3, true},
        {"after a lone CR", "x\r" + say, 2, true},
        {"after LF", "x\n" + say, 2, true},
        {"inside a line whose rest is a command", "x" + say, 1, false},
        {"inside a line, after a CR LF further back", "a\r\nx" + say, 4, false},
        {"the start of an 80-byte piece of a longer line", std::string(80, 'y') + say, 80, true},
        {"past the piece start", std::string(81, 'y') + say, 81, false},
        {"deep in a line with no line end near", std::string(5000, 'y') + say, 5000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestMap t(1, c.log);
        t.Fill({{c.boundary, EntryKind::PostComment}});
        EXPECT_EQ(FaultAgainstLog(t.map) == nullptr, c.fits);
    }
}

// A CR at the very end does not complete a line, because an LF still to come would belong to the
// same line end.
TEST(LineFollowsMap, OnlyAWholeLineAfterTheLastBoundaryCounts) {
    struct {
        const char* name;
        std::string tail;
        bool follows;
    } cases[] = {
        {"nothing", "", false},
        {"an unfinished line", "FORUM>SA", false},
        {"a CR without what follows it", "FORUM>SAY\r", false},
        {"a whole line", "FORUM>SAY\r\n", true},
        {"a line end alone", "\n", true},
        {"a line of 80 bytes without its end", std::string(81, 'x'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These lines take 11 and 5 bytes, so the EndOfLog boundary is at 16 and the tail starts
        // right there.
        const std::string log = "FORUM>SAY\r\nabc\r\n";
        TestMap t(8, log + c.tail);
        t.Fill({{0, EntryKind::PostComment},
                {static_cast<uint32_t>(log.size()), EntryKind::EndOfLog}});
        EXPECT_EQ(LineFollowsMap(t.map), c.follows);
    }
}

}  // namespace

// A log's summary from its map: the counts the shelf shows and the dates its
// messages carry.
#include "analysis/summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logstore/entry_kind.h"
#include "support/test_map.h"

namespace {

using namespace EntryKind;
using namespace EntryFlag;
using test_files::TestEntry;
using test_files::TestMap;

const std::string Undated = "001/040   ABC12345  Taro              no date\r\n(03)\r\n";

std::string Forum(const char* date) {
    return std::string("002/040   ABC12345  Taro              dated\r\n(03)   ") + date +
           " 20:14\r\n";
}

TEST(Summary, CountsMessagesUnreadAndMarkedAndTakesTheOutermostDatesOfMessagesWithAYear) {
    TestMap log(std::vector<TestEntry>{
        {None, "- ROOM  96/01/01 -\r\n"},  // a date outside any message counts for nothing
        {ForumMessage, Undated},
        {ForumMessage, Forum("96/03/02")},
        {RoomHeader, "- FKAIDO MES( 3):Talk  96/05/05 -\r\n"},
        {HomePartyMessage, "001  [96/03/09 10:00]  JKL12345      Owner says hello\r\n"},
        {ForumMessage, Undated},
        {BulletinMessage, "  1   PQR12345   3/11 ........Bulletin one\r\n"},  // no year
        {EndOfLog, ""},
    });
    log.map.words[1] |= Read | ReplyMark;  // entry 1: read and marked
    log.map.words[2] |= BangMark;          // entry 2: marked
    log.map.words[3] |= AtMark;            // the room header: marked, no message
    LogSummary summary;
    SummariseLog(log.map, &summary);
    EXPECT_EQ(summary.entries, 7u);
    EXPECT_EQ(summary.messages, 5u);
    EXPECT_EQ(summary.unread, 4u);
    EXPECT_EQ(summary.marked, 3u);
    EXPECT_STREQ(summary.firstDate, "96/03/02");
    EXPECT_STREQ(summary.lastDate, "96/03/09");
}

TEST(Summary, ALogWithoutDatedMessagesHasNoDates) {
    TestMap log(std::vector<TestEntry>{{None, ""}, {ForumMessage, Undated}, {EndOfLog, ""}});
    LogSummary summary;
    SummariseLog(log.map, &summary);
    EXPECT_EQ(summary.messages, 1u);
    EXPECT_STREQ(summary.firstDate, "");
    EXPECT_STREQ(summary.lastDate, "");
}

}  // namespace

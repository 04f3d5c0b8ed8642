// When a message was written, read from the header lines of each kind.
#include "analysis/message_date.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "logstore/entry_kind.h"
#include "support/sjis.h"

namespace {

using namespace EntryKind;

// Fields are printed as they are, so a header without a year shows as -1 and one without a time as
// 0:00. The fields of an unknown date are not looked at.
std::string Dated(const MessageDate& d) {
    if (!d.known) return "none";
    char text[32];
    snprintf(text, sizeof text, "%d/%d/%d %d:%02d", d.year, d.month, d.day, d.hour, d.minute);
    return text;
}

// A forum message has its date on the second line, the other kinds on the first, so those cases
// leave the second empty. One bad field, such as month 13, makes the whole date unknown.
TEST(DateOfMessage, ReadsEachKindsHeaderAndGivesNoneForABrokenField) {
    const std::string forum = "021/024   TRM45120  " + Sjis("旅がらす　　　　  品川から川崎まで");
    // The date and time take 14 bytes from column 40, which fills the line to 54. The short form
    // below ends at 43, with only month and day at column 32.
    const std::string mail =
        Line(54, {{1, "2"}, {4, "ちどり"}, {22, "HJK30877"}, {40, "96/03/07 22:18"}});
    // The RoomHeader case repeats lines that give a date for a forum message, so its "none" comes
    // from the kind alone.
    struct {
        const char* name;
        uint16_t kind;
        std::string first;
        std::string second;
        const char* expected;
    } cases[] = {
        {"forum, second line", ForumMessage, forum, "(03)   96/03/06 20:14", "96/3/6 20:14"},
        {"forum comment", ForumMessage, forum, "(03)   96/03/06 23:02   " + Sjis("21へのコメント"),
         "96/3/6 23:02"},
        {"forum, month 13", ForumMessage, forum, "(03)   96/13/06 20:14", "none"},
        {"forum, second line cut short", ForumMessage, forum, "(03)   96/03", "none"},
        {"HomeParty", HomePartyMessage,
         "001  [96/03/06 21:10]  KLM20931      " + Sjis("星見  今月の観望会"), "", "96/3/6 21:10"},
        {"received mail", MailMessage, mail, "", "96/3/7 22:18"},
        {"short mail line: no year, no time", MailMessage,
         Line(43, {{1, "3"}, {4, "こまどり"}, {22, "BQE11458"}, {32, "03/08  既読"}}), "",
         "-1/3/8 0:00"},
        {"sent mail", MailMessage,
         "---/ Sent mail /---------------------/ 96/03/08 08:40 -------------------", "",
         "96/3/8 8:40"},
        {"bulletin: no year", BulletinMessage,
         " 15   MCW28841   3/08 08:12   " + Sjis("古い道中記を譲ります"), "", "-1/3/8 8:12"},
        {"no message", RoomHeader, forum, "(03)   96/03/06 20:14", "none"},
    };
    for (const auto& c : cases) {
        // The length passed is that of the first line, in Shift-JIS bytes and not in characters;
        // the second line is passed without one.
        MessageDate date = DateOfMessage(c.kind, c.first.c_str(),
                                         static_cast<int16_t>(c.first.size()), c.second.c_str());
        EXPECT_EQ(Dated(date), c.expected) << c.name;
    }
}

}  // namespace

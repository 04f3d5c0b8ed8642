// The user's own sent mail is told by the divider that opens its mail entry,
// and asking leaves the log stream where its reader had it.
#include "analysis/sent_mail.h"

#include <gtest/gtest.h>

#include <string>

#include "logstore/entry_kind.h"
#include "support/test_map.h"

namespace {

using namespace EntryKind;

const std::string Divider =
    "---/ Sent mail /---------------------/ 96/03/08 08:40 -------------------";

TEST(IsOwnSentMail, OnlyAMailEntryOpenedByTheDivider) {
    ASSERT_EQ(Divider.size(), 73u);
    test_files::TestMap log(
        {{None, Divider + "\r\n"},
         {MailMessage, " 2  name              HJK30877          96/03/07 22:18\r\n"},
         {MailMessage, Divider + "\r\nbody\r\n"},
         {ForumMessage, Divider + "\r\n"},
         {MailMessage, Divider + "-\r\n"},
         {EndOfLog, ""}});
    fseek(log.map.log, 7, SEEK_SET);
    const bool expected[] = {false, false, true, false, false, false, false};
    for (int32_t e = 0; e <= 6; ++e) {
        EXPECT_EQ(IsOwnSentMail(log.map, e), expected[e]) << "entry " << e;
        EXPECT_EQ(ftell(log.map.log), 7) << "entry " << e;
    }
}

}  // namespace

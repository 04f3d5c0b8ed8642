// The shipped demo log must keep showing every kind of entry: it is what a
// newcomer sees first, and the end-to-end tests browse it. A change to the
// log or to the analysis that loses an entry, or shifts a header by a column
// so that it is no longer recognised, shows here as a changed sequence.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/resume.h"
#include "analysis/classifier.h"
#include "logstore/entry_kind.h"
#include "logstore/map_file.h"
#include "settings/settings.h"
#include "support/test_files.h"
#include "support/test_map.h"

namespace {

using namespace EntryKind;

// Entries 0 to count, as the log was written: the first connection, then the
// second one from its dial-up lines on.
// clang-format off
const std::vector<uint16_t> DemoKinds = {
    None, Login, LoginNotice, LoginNotice, LoginNotice, Announcements,
    ServiceMove, ConferenceRoom, RoomHeader, ForumMessage, ForumMessage, ForumMessage, ForumMessage,
    PostComment, DataLibrary, ConferenceRoom, ForumMessage, ForumMessage, PostComment,
    Mail, MailMessage, MailMessage, Logout,
    Login, LoginNotice, LoginNotice, BulletinBoard, BulletinMessage, BulletinMessage, BulletinMessage,
    HomeParty, HomeParty, HomePartyMessage, HomePartyMessage, HomePartyMessage,
    Patio, ConferenceRoom, RoomHeader, ForumMessage, ForumMessage, PostComment,
    ServiceMove, ConferenceRoom, RoomHeader, ForumMessage, ForumMessage, RoomHeader, ForumMessage,
    ForumMessage, ForumMessage, OtherService, Mail, MailMessage, MailMessage, Logout, EndOfLog,
};
// clang-format on
// The Logout that ends the first connection; its text runs on to the second
// connection's dial-up lines.
constexpr size_t SecondConnectionEntry = 22;

std::string DemoLog() { return test_files::ReadFile(QUV_DATA "/demo.log"); }

std::vector<uint16_t> KindsOf(const LogMap& map) {
    std::vector<uint16_t> kinds = {None};
    for (uint32_t k = 0; k < map.count; ++k) kinds.push_back(map.words[k] & KindMask);
    return kinds;
}

int16_t Analyse(LogMap& map) {
    test_files::CapturedStdout quiet;
    int16_t result = AnalyseLog(map);
    quiet.Take();
    return result;
}

class DemoLogTest : public testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        Rooms = {};
    }
};

TEST_F(DemoLogTest, GivesTheDesignedEntriesOfEveryKind) {
    std::string log = DemoLog();
    ASSERT_FALSE(log.empty());
    test_files::TestMap demo(1024, log);
    ASSERT_EQ(Analyse(demo.map), 0);
    EXPECT_EQ(KindsOf(demo.map), DemoKinds);
    std::set<uint16_t> shown(DemoKinds.begin(), DemoKinds.end());
    EXPECT_EQ(shown.size(), 20u) << "every kind from None to LoginNotice";
    EXPECT_EQ(demo.map.ends[demo.map.count - 1], log.size()) << "every line ends with a line end";
}

// The demo stands for a log that the terminal program grew by a connection:
// analysing the first connection and then resuming over the whole log gives
// the same entries as one pass.
TEST_F(DemoLogTest, SecondConnectionResumesLikeAnAppendedCapture) {
    std::string log = DemoLog();
    test_files::TestMap whole(1024, log);
    ASSERT_EQ(Analyse(whole.map), 0);
    ASSERT_GT(whole.map.count, SecondConnectionEntry);
    const size_t cut = log.find("ATDT", whole.map.ends[SecondConnectionEntry - 1]);
    ASSERT_NE(cut, std::string::npos);

    Rooms = {};
    test_files::TestMap grown(1024, log.substr(0, cut));
    ASSERT_EQ(Analyse(grown.map), 0);
    fseek(grown.map.log, 0, SEEK_END);
    fwrite(log.data() + cut, 1, log.size() - cut, grown.map.log);
    testing::internal::CaptureStdout();
    ASSERT_EQ(AnalyseOn(grown.map), Analysis::Done);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(KindsOf(grown.map), DemoKinds);
}

}  // namespace

// The key loop: unmapped keys, keys typed ahead, an empty view, leave requests.
#include "browser/key_wait.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fake/fake_terminal.h"
#include "browser/commands.h"
#include "settings/key_map.h"

namespace {

class WaitCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeReset();
        memset(&TheKeyMap, 0, sizeof TheKeyMap);
        AddKeyPair(TitleSection, 0x0D, 0);  // mapped to nothing: shadows the next pair
        AddKeyPair(TitleSection, 0x0D, CmdOpen);
        AddKeyPair(TitleSection, 0x148, CmdUp);
        AddKeyPair(TitleSection, 0x150, CmdDown);
        AddKeyPair(TitleSection, 0x149, CmdPageUp);
    }
};

TEST_F(WaitCommandTest, SkipsKeysThatGiveNoCommand) {
    AddKeyPair(TitleSection, 'q', CmdLeave);
    FakeKeys({'x', 0x0D, 0x1B, 0x150});
    EXPECT_EQ(WaitCommand(TheBrowser, TitleSection), CmdDown);
    EXPECT_EQ(Fake.nextKey, 4u);
}

TEST_F(WaitCommandTest, OfKeysTypedAheadOnlyTheLastCounts) {
    Fake.typedAhead = true;
    FakeKeys({0x148, 0x150, 0x149});
    EXPECT_EQ(WaitCommand(TheBrowser, TitleSection), CmdPageUp);
    // An unmapped last key swallows the mapped ones before it.
    FakeKeys({0x149, 0x150, 'x'});
    EXPECT_EQ(WaitCommand(TheBrowser, TitleSection),
              CmdLeave);  // the script ran dry waiting for more
    EXPECT_EQ(Fake.nextKey, 6u);
}

TEST_F(WaitCommandTest, ViewWithoutPairsAnswersOnlyEsc) {
    FakeKeys({0x148, 'q', 0x0D, 0x1B});
    EXPECT_EQ(WaitCommand(TheBrowser, ContentsSection), CmdLeave);
    EXPECT_EQ(Fake.nextKey, 4u);
}

TEST_F(WaitCommandTest, EscLeavesAViewWhereNoKeyLeaves) {
    struct Case {
        const char* name;
        std::vector<KeyPair> pairs;
        uint8_t command;  ///< what Esc gives
    } cases[] = {
        {"no leave pair", {{0x148, CmdUp}}, CmdLeave},
        {"Esc mapped elsewhere, no leave pair", {{0x1B, CmdOpen}}, CmdLeave},
        {"the leave pair shadowed by an earlier one", {{'q', 0}, {'q', CmdLeave}}, CmdLeave},
        {"another key leaves", {{'q', CmdLeave}}, CmdDown},
        {"another key leaves, Esc mapped", {{'q', CmdLeave}, {0x1B, CmdOpen}}, CmdOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReset();
        memset(&TheKeyMap, 0, sizeof TheKeyMap);
        for (const KeyPair& pair : c.pairs) AddKeyPair(ContentsSection, pair.key, pair.command);
        AddKeyPair(ContentsSection, 0x150, CmdDown);
        FakeKeys({0x1B, 0x150});
        EXPECT_EQ(WaitCommand(TheBrowser, ContentsSection), c.command);
    }
}

TEST_F(WaitCommandTest, LeaveRequestGivesLeave) {
    Fake.leaveRequested = true;
    FakeKeys({0x148});
    EXPECT_EQ(WaitCommand(TheBrowser, TitleSection), CmdLeave);
    // A script that runs dry asks to leave, as a signal would while waiting.
    FakeReset();
    EXPECT_EQ(WaitCommand(TheBrowser, TitleSection), CmdLeave);
    // A signal while keys typed ahead are being read: they stay unread.
    FakeReset();
    Fake.typedAhead = true;
    Fake.leaveAtKey = 1;
    FakeKeys({0x148, 0x150, 0x149});
    EXPECT_EQ(WaitCommand(TheBrowser, TitleSection), CmdLeave);
}

}  // namespace

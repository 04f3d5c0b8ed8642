// The screen as the window and the user change it, through the fake terminal:
// layouts after a resize in both views, a window too narrow to show anything,
// the status row and the help page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/sjis.h"
#include "browser/contents_view.h"
#include "browser/help_page.h"
#include "browser/log_fixture.h"
#include "browser/status_row.h"
#include "browser/texts.h"
#include "browser/browser.h"

namespace {

using namespace EntryKind;

constexpr KeyCode StatusKey = '=';
constexpr KeyCode HelpKey = 0x13B;

// Entry 0 "entry 0", entries 1 to n room headers "entry i", then EndOfLog.
std::vector<TestEntry> Numbered(int n) {
    std::vector<TestEntry> entries = {{None, Lines({"entry 0"})}};
    for (int i = 1; i <= n; ++i)
        entries.push_back({RoomHeader, Lines({"entry " + std::to_string(i)})});
    entries.push_back({EndOfLog, ""});
    return entries;
}

int BarRow() {
    for (int row = 0; row < TheViewScreen.rows; ++row)
        if (FakeDisplayAttr(row, 79) == HighlightAttr) return row;
    return -1;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBrowser();
        for (int view = 0; view < 2; ++view) {
            AddKeyPair(view, StatusKey, CmdStatusRow);
            AddKeyPair(view, HelpKey, CmdHelp);
        }
    }
};

TEST_F(WindowTest, TitleListKeepsTheEntryUnderTheBarOnAVisibleRow) {
    struct Case {
        std::vector<int> rows;  ///< the window's rows, one resize each
        int barRow;             ///< the bar's row afterwards
        int top;                ///< the entry on the top row afterwards
    } cases[] = {
        {{10}, 9, 11},      // the bar's row is gone: the bar goes to the bottom row
        {{40}, 20, 0},      // larger: the same rows, more of them
        {{10, 25}, 9, 11},  // and back: the page grows under the bar
        {{21}, 20, 0},      // the bar's row is just the bottom row
        {{1}, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.back());
        SetUp();
        TestMap log(Numbered(60));
        Keys(CmdDown, 20);
        for (int rows : c.rows) FakeResize(rows);
        EXPECT_EQ(RunTitleList(log.map, 0), 20);
        EXPECT_EQ(BarRow(), c.barRow);
        for (int row = 0; row < TheViewScreen.rows; ++row)
            EXPECT_EQ(FakeShownText(row), "entry " + std::to_string(c.top + row)) << row;
        EXPECT_EQ(FakeShownText(TheViewScreen.rows), "");  // nothing stale below the page
    }
}

TEST_F(WindowTest, NoKeyActsWhileTheWindowIsTooNarrow) {
    TestMap log(Numbered(60));
    Keys(CmdDown, 3);
    FakeResize(25, 79);
    FakeKeys({CmdDown, CmdReplyMark, CmdOpen, StatusKey, HelpKey});
    FakeResize(30, 60);
    FakeKeys({CmdPageDown});
    FakeResize(30, 80);
    EXPECT_EQ(RunTitleList(log.map, 0), 3);
    EXPECT_EQ(Fake.notice, NarrowWindowText);
    EXPECT_EQ(BarRow(), 3);
    EXPECT_EQ(TheViewScreen.rows, 30);
    EXPECT_EQ(FakeShownText(29), "entry 29");
    EXPECT_EQ(log.Flags(3), 0u);
}

// Below 80 columns only the leave and suspend keys act: in the contents view
// leave goes back to the list, there it ends the run, and the key after it is
// never read.
TEST_F(WindowTest, TheLeaveAndSuspendKeysStillWorkWhileTheWindowIsTooNarrow) {
    TestMap log(Numbered(60));
    FakeKeys({CmdDown, CmdOpen});
    FakeResize(25, 60);
    FakeKeys({CmdSuspend, CmdDown, CmdReplyMark, CmdLeave, CmdLeave, CmdDown});
    EXPECT_EQ(RunTitleList(log.map, 0), 1);
    EXPECT_EQ(Fake.nextKey, 8u);
    long suspends = 0;
    for (const DisplayEvent& event : Fake.events) suspends += event.kind == DisplayEvent::Suspend;
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(Fake.notice, NarrowWindowText);
    EXPECT_EQ(log.Flags(1), EntryFlag::Read);
}

// A signal asks to leave wherever the keys go: an open prompt or help page
// closes, the contents view goes back to the list, and the list ends the run
// with the entry the contents view showed under its bar.
TEST_F(WindowTest, ALeaveRequestEndsTheRunWhateverIsOpen) {
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;  ///< the script; the request comes after its last key
        int32_t bar;                ///< the entry the run ends with
        int32_t top;                ///< the entry on the list's top row then
    } cases[] = {
        {"the list's prompt", {CmdDown, CmdSearchForward, 'e'}, 1, 0},
        {"the contents view's prompt", {CmdDown, CmdDown, CmdOpen, CmdSearchForward, 'e'}, 2, 2},
        {"the help page over the contents view", {CmdDown, CmdOpen, HelpKey}, 1, 1},
        {"the contents view", {CmdDown, CmdDown, CmdDown, CmdOpen, CmdNextEntry}, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        TestMap log(Numbered(60));
        for (KeyCode key : c.keys) FakeKeys({key});
        EXPECT_EQ(RunTitleList(log.map, 0), c.bar);
        EXPECT_EQ(Fake.nextKey, c.keys.size());
        EXPECT_EQ(FakeShownText(0), "entry " + std::to_string(c.top));
    }
}

TEST_F(WindowTest, ContentsViewKeepsItsTopLine) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\r\n";
    struct Case {
        std::vector<int> rows;  ///< the window's rows, one resize each
    } cases[] = {{{10}}, {{40}}, {{10, 25}}, {{1, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.back());
        SetUp();
        TheSettings.PageOverlap = 20;  // more than a small window has: clamped, never a skip
        TestMap log(
            {{None, "zero\r\n"}, {RoomHeader, text}, {RoomHeader, "two\r\n"}, {EndOfLog, ""}});
        FakeKeys({CmdPageDown});  // the top line is now line 5
        for (int rows : c.rows) FakeResize(rows);
        FakeKeys({CmdLeave});
        EXPECT_EQ(RunContentsView(log.map, 1), 1);
        for (int row = 0; row < TheViewScreen.rows; ++row)
            EXPECT_EQ(FakeShownText(row), "line " + std::to_string(5 + row)) << row;
    }
}

TEST_F(WindowTest, AStepAfterAResizeUsesTheNewPage) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\r\n";
    TestMap log({{None, "zero\r\n"}, {RoomHeader, text}, {EndOfLog, ""}});
    FakeResize(10);
    FakeKeys({CmdPageDown, CmdLeave});  // with the overlap of 1: the page after is line 9
    RunContentsView(log.map, 1);
    EXPECT_EQ(FakeShownText(0), "line 9");
    EXPECT_EQ(FakeShownText(9), "line 18");
}

TEST_F(WindowTest, StatusRowTexts) {
    using F = StatusInfo;
    struct Case {
        StatusInfo info;
        const char* expected;
    } cases[] = {
        {F{ViewId::List, 123, 7353, ForumMessage, EntryFlag::ReplyMark, false, 0, 0, 0, false,
           nullptr, nullptr},
         "一覧 123/7353 発言 返信予定"},
        {F{ViewId::List, 5, 9, MailMessage,
           EntryFlag::ReplyMark | EntryFlag::Written | EntryFlag::AtMark, true, 0, 0, 0, false,
           nullptr, nullptr},
         "一覧 5/9 メール 返信済 @ 見出しのみ"},
        {F{ViewId::List, -1, 9, 0, 0, false, 0, 0, 0, false, nullptr, nullptr}, "一覧 -/9"},
        {F{ViewId::Contents, 2, 9, RoomHeader, EntryFlag::BangMark, false, 25, 48, -1, false,
           nullptr, nullptr},
         "本文 2/9 会議室の見出し ! 25-48行"},
        {F{ViewId::Contents, 9, 9, EndOfLog, 0, false, 1, 3, 3, true, nullptr, nullptr},
         "本文 9/9 ログの終わり 1-3/3行 (END)"},
        // A run of a shelf: the log under the bar, counted from 1, or the log open.
        {F{ViewId::Shelf, 2, 12, 0, 0, false, 0, 0, 0, false, "logs/0103.LOG", nullptr},
         "棚 3/12 logs/0103.LOG"},
        {F{ViewId::List, 4, 9, MailMessage, 0, false, 0, 0, 0, false, "0103.LOG", nullptr},
         "一覧 4/9 メール 0103.LOG"},
        // The encoding of a log that is not Shift-JIS, before the log's name.
        {F{ViewId::List, 4, 9, MailMessage, 0, false, 0, 0, 0, false, "0103.LOG", "utf-8"},
         "一覧 4/9 メール utf-8 0103.LOG"},
    };
    for (const Case& c : cases) {
        char text[81];
        ComposeStatus(c.info, text);
        EXPECT_EQ(text, Sjis(c.expected));
    }
}

TEST_F(WindowTest, StatusRowTakesTheWindowsLastRowInBothViews) {
    TestMap log(Numbered(60));
    // On in the list, off in the contents view of entry 1: the list has its 25 rows back.
    FakeKeys({StatusKey, CmdDown, CmdOpen, StatusKey, CmdLeave});
    EXPECT_EQ(RunTitleList(log.map, 0), 1);
    EXPECT_EQ(TheViewScreen.rows, 25);
    EXPECT_EQ(FakeShownText(24), "entry 25");

    ResetBrowser();
    AddKeyPair(TitleSection, StatusKey, CmdStatusRow);
    AddKeyPair(ContentsSection, StatusKey, CmdStatusRow);
    FakeKeys({StatusKey, CmdDown});
    RunTitleList(log.map, 0);
    EXPECT_EQ(TheViewScreen.rows, 24);
    EXPECT_EQ(FakeShownText(23), "entry 23");
    EXPECT_EQ(FakeShownText(24), Sjis("一覧 1/61 会議室の見出し"));

    ResetBrowser();
    AddKeyPair(ContentsSection, StatusKey, CmdStatusRow);
    FakeKeys({StatusKey});
    RunContentsView(log.map, 1);
    EXPECT_EQ(FakeShownText(0), "entry 1");
    EXPECT_EQ(FakeShownText(24), Sjis("本文 1/61 会議室の見出し 1-1/1行 (END)"));
}

TEST_F(WindowTest, HelpPageListsTheKeysOfTheLoadedMap) {
    TheKeyMap = {};
    AddKeyPair(ContentsSection, 0x150, CmdDown);
    AddKeyPair(ContentsSection, 'j', CmdDown);
    AddKeyPair(ContentsSection, 0x150, CmdUp);  // a second pair for a key: not what it does
    AddKeyPair(ContentsSection, 'G', CmdLast);
    AddKeyPair(ContentsSection, 0x0C, CmdRedraw);
    AddKeyPair(ContentsSection, 0x13B, CmdHelp);
    AddKeyPair(ContentsSection, 0x1B, CmdLeave);
    AddKeyPair(ContentsSection, 0x151, 0x7E);
    TestMap log(Numbered(3));
    FakeKeys({0x13B});  // the page stands when the script runs out
    RunContentsView(log.map, 1);
    std::vector<std::string> expected = {
        Sjis("キー操作（本文）"),
        Sjis("↓        1行進む"),
        Sjis("j         1行進む"),
        Sjis("G         項目の最後の頁"),
        Sjis("Ctrl-L    画面を描き直す"),
        Sjis("F1        このヘルプ"),
        Sjis("Esc       一覧へ戻る"),
        Sjis("PgDn      何もしない"),
        "",
    };
    // The first column is filled top to bottom before the second.
    for (size_t row = 0; row < expected.size(); ++row)
        EXPECT_EQ(FakeShownText(static_cast<int>(row)), expected[row]) << row;
    EXPECT_EQ(FakeShownText(24), Sjis("何かキーを押すと戻ります"));
}

TEST_F(WindowTest, HelpPagePagesWhenTheWindowIsSmall) {
    TestMap log(Numbered(3));
    for (bool close : {false, true}) {
        SCOPED_TRACE(close);
        FakeReset(6);  // four rows of pairs: eight a page
        TheKeyMap = {};
        for (KeyCode key = 'a'; key <= 'h'; ++key) AddKeyPair(TitleSection, key, CmdDown);
        AddKeyPair(TitleSection, HelpKey, CmdHelp);
        FakeKeys({HelpKey, 'x'});
        FakeResize(5);  // the page is drawn again at the new size
        if (close) FakeKeys({'x'});
        RunTitleList(log.map, 0);
        if (close) {
            // The key after the resize closed the page, and the list is back.
            EXPECT_EQ(FakeShownText(0), "entry 0");
            continue;
        }
        // The first key turned to the second page of two, which still holds
        // the last three pairs at five rows (six a page).
        EXPECT_EQ(FakeShownText(1), Sjis("g         バーを1行下へ"));
        EXPECT_EQ(FakeShownText(3), Sjis("F1        このヘルプ"));
        EXPECT_EQ(FakeShownText(4), Sjis("何かキーを押すと戻ります (2/2)"));
    }
}

TEST(KeyNames, NameEveryKindOfKey) {
    struct Case {
        KeyCode key;
        const char* name;
    } cases[] = {{0x148, "↑"},        {0x151, "PgDn"}, {0x0C, "Ctrl-L"}, {'j', "j"},
                 {'G', "G"},          {'?', "?"},      {0x20, "Space"},  {0x144, "F10"},
                 {0x08, "Backspace"}, {0x1F5, "1F5"}};
    for (const Case& c : cases) {
        char name[16];
        NameKey(c.key, name);
        EXPECT_EQ(name, Sjis(c.name));
    }
}

}  // namespace

// Reload through the fake terminal: the demo log's first connection is
// analysed, the second one is appended, and the reload must give the map a
// full analysis of the whole log gives, keep every mark, say so on the bottom
// row, print nothing, save through the saver, and show the first new entry.
#include "browser/reload.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/classifier.h"
#include "support/sjis.h"
#include "browser/contents_view.h"
#include "browser/log_fixture.h"
#include "browser/browser.h"
#include "support/test_map.h"

namespace {

std::string DemoLog() {
    std::ifstream in(QUV_DATA "/demo.log", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where the second connection's welcome line begins.
size_t SecondConnection(const std::string& log) {
    size_t welcome = log.find(Sjis("ようこそNIFTY SERVE"));
    return log.rfind('\n', welcome) + 1;
}

void Analyse(LogMap& map) {
    ClearMap(map);
    Rooms = {};
    rewind(map.log);
    testing::internal::CaptureStdout();
    ASSERT_EQ(AnalyseLog(map), 0);
    testing::internal::GetCapturedStdout();
}

void Append(LogMap& map, const std::string& bytes) {
    fseek(map.log, 0, SEEK_END);
    fwrite(bytes.data(), 1, bytes.size(), map.log);
    fflush(map.log);
}

/// What the saver was given.
struct Saves {
    int calls = 0;                 ///< times it was called
    int32_t barEntry = -1;         ///< the bar entry of the last call
    uint16_t count = 0;            ///< the map's count then
    std::vector<uint32_t> bangs;   ///< per call, the entries with a "!" then
    std::vector<size_t> suspends;  ///< per call, the suspends before it
    int follows = 0;               ///< times the lock was asked to follow the log
    bool replaced = false;         ///< what the follow reports
};

int16_t RecordSave(void* context, const LogMap& map, int32_t barEntry) {
    Saves& saves = *static_cast<Saves*>(context);
    ++saves.calls;
    saves.barEntry = barEntry;
    saves.count = map.count;
    uint32_t bangs = 0;
    for (uint32_t k = 0; k < map.count; ++k)
        if (map.words[k] & EntryFlag::BangMark) ++bangs;
    saves.bangs.push_back(bangs);
    saves.suspends.push_back(static_cast<size_t>(std::count_if(
        Fake.events.begin(), Fake.events.end(),
        [](const DisplayEvent& event) { return event.kind == DisplayEvent::Suspend; })));
    return 0;
}

bool RecordFollow(void* context) {
    Saves& saves = *static_cast<Saves*>(context);
    ++saves.follows;
    return saves.replaced;
}

class ReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBrowser();
        SetMapSaver({RecordSave, &saves, nullptr});
        whole = DemoLog();
        first = whole.substr(0, SecondConnection(whole));
        Analyse(full.map);
        Analyse(grown.map);
        oldCount = grown.map.count;
        Append(grown.map, whole.substr(first.size()));
    }
    void TearDown() override { SetMapSaver({nullptr, nullptr, nullptr}); }

    Saves saves;
    std::string whole;
    std::string first;
    test_files::TestMap full{200, DemoLog()};
    test_files::TestMap grown{200, DemoLog().substr(0, SecondConnection(DemoLog()))};
    uint16_t oldCount = 0;
};

TEST_F(ReloadTest, GivesTheMapOfAFullAnalysisKeepsEveryMarkAndShowsTheNewEntries) {
    ASSERT_LT(oldCount, full.map.count);
    uint32_t marks = EntryFlag::ReplyMark | EntryFlag::BangMark | EntryFlag::Read;
    grown.map.words[oldCount - 2] |= marks;  // the last entry before the old end
    grown.map.words[3] |= EntryFlag::AtMark;
    FakeKeys({CmdReload});
    testing::internal::CaptureStdout();
    int16_t bar = RunTitleList(grown.map, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "")
        << "the analysis printed on the full screen";

    EXPECT_EQ(bar, oldCount) << "the bar is on the first new entry";
    ASSERT_EQ(grown.map.count, full.map.count);
    for (uint16_t k = 0; k < full.map.count; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(grown.map.ends[k], full.map.ends[k]);
        EXPECT_EQ(grown.map.words[k] & KindMask, full.map.words[k] & KindMask);
    }
    EXPECT_EQ(grown.map.words[oldCount - 2] & marks, marks);
    EXPECT_NE(grown.map.words[3] & EntryFlag::AtMark, 0u);
    std::string notice =
        Sjis("新しいエントリ ") + std::to_string(full.map.count - oldCount) + Sjis(" 件");
    EXPECT_EQ(FakeShownText(TheViewScreen.rows - 1), notice);
    EXPECT_EQ(saves.calls, 1);
    EXPECT_EQ(saves.count, full.map.count);
}

TEST_F(ReloadTest, BackReturnsToWhereTheReloadBegan) {
    FakeKeys({CmdDown, CmdDown, CmdReload, CmdBack});
    EXPECT_EQ(RunTitleList(grown.map, 0), 2);
    EXPECT_EQ(TheBrowser.list.topEntry, 0);
}

TEST_F(ReloadTest, TheContentsViewShowsTheFirstNewEntry) {
    FakeKeys({CmdReload});
    EXPECT_EQ(RunContentsView(grown.map, 3), oldCount);
    EXPECT_EQ(FakeShownText(0), Sjis("ようこそNIFTY SERVEへ"));
    EXPECT_EQ(saves.barEntry, 3);
}

TEST_F(ReloadTest, NothingNewSaysSoAndMovesNothing) {
    FakeKeys({CmdReload, CmdReload});
    EXPECT_EQ(RunTitleList(grown.map, 0), oldCount);
    EXPECT_EQ(FakeShownText(TheViewScreen.rows - 1), Sjis("新しいエントリ 0 件"));
}

TEST_F(ReloadTest, AMapThatRunsFullKeepsTheMapItHad) {
    std::vector<uint32_t> ends(grown.map.ends, grown.map.ends + oldCount);
    std::vector<uint32_t> words(grown.map.words, grown.map.words + oldCount);
    grown.map.capacity = static_cast<uint16_t>(oldCount + 2);
    FakeKeys({CmdReload});
    EXPECT_EQ(RunTitleList(grown.map, 0), 0);
    ASSERT_EQ(grown.map.count, oldCount);
    EXPECT_EQ(std::vector<uint32_t>(grown.map.ends, grown.map.ends + oldCount), ends);
    EXPECT_EQ(std::vector<uint32_t>(grown.map.words, grown.map.words + oldCount), words);
    EXPECT_EQ(FakeShownText(TheViewScreen.rows - 1),
              Sjis("ログ管理テーブルが一杯です。続きは読めません"));
    EXPECT_EQ(saves.calls, 0);
}

// Marks reach the map file when the key wait has waited long enough (a wait
// that runs out), not on every key, and at once before a suspend; each look
// also lets the lock follow the log.
TEST_F(ReloadTest, ChangedMarksAreSavedWhenTheWaitRunsOutAndBeforeASuspend) {
    SetMapSaver({RecordSave, &saves, RecordFollow}, &grown.map, 5);
    FakeKeys({CmdBangMark, CmdDown, CmdBangMark, KeyTimedOut, KeyTimedOut, CmdDown, CmdOpen,
              CmdLeave, CmdBangMark, CmdSuspend, KeyTimedOut});
    RunTitleList(grown.map, 0);
    EXPECT_EQ(saves.bangs, (std::vector<uint32_t>{2, 3}))
        << "one save per change, none for nothing";
    EXPECT_EQ(saves.suspends, (std::vector<size_t>{0, 0})) << "saved before the suspend";
    EXPECT_EQ(saves.barEntry, 5) << "the bar entry the next start begins at stays the last saved";
    EXPECT_EQ(saves.follows, 3);
}

// A log that has reached 4 GiB, and one replaced under quv (read again at
// the next start): the reload adds nothing, says why and saves nothing.
TEST_F(ReloadTest, AReloadThatCannotReadOnAddsNothingAndSaysWhy) {
    struct {
        bool replaced;       ///< the log's name gives another file now
        const char* notice;  ///< what the bottom row says
    } cases[] = {
        {false, "ログが 4 GiB に達しました。続きは読めません"},
        {true, "ログが置き換えられました。次に起動したときに読み直します"},
    };
    ASSERT_EQ(ftruncate(fileno(grown.map.log), static_cast<off_t>(1ULL << 32)), 0);  // sparse
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        ResetBrowser();
        saves = Saves{};
        saves.replaced = c.replaced;
        SetMapSaver({RecordSave, &saves, RecordFollow}, &grown.map, 0);
        FakeKeys({CmdReload});
        EXPECT_EQ(RunTitleList(grown.map, 0), 0);
        EXPECT_EQ(grown.map.count, oldCount);
        EXPECT_EQ(FakeShownText(TheViewScreen.rows - 1), Sjis(c.notice));
        EXPECT_EQ(saves.calls, 0);
    }
}

}  // namespace

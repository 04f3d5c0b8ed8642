// The entry out of the browser, through the fake terminal: the copy's OSC 52
// text and what the bottom row says of it, the save's offered name, appends
// and refusals, and the pipe, which runs a real `sh -c` with the terminal
// handed over, the map file saved first and a key to come back.
#include "browser/entry_out.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "browser/log_fixture.h"
#include "browser/reload.h"
#include "browser/texts.h"
#include "platform/keys.h"
#include "support/sjis.h"
#include "support/test_files.h"

namespace {

using namespace EntryKind;
using PcKey::CtrlU;
using PcKey::Enter;
using test_files::ReadFile;
using test_files::TempDir;

std::string Base64Decode(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') break;
        bits = bits << 6 | static_cast<uint32_t>(alphabet.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>(bits >> count & 0xFF);
        }
    }
    return out;
}

// Entry 1, a forum message, holds a line longer than the reader's width, a
// tab and a backspace; as text out of quv it is `MessageText`.
const std::string LongLine = "long " + std::string(100, 'x') + " end";
const std::string MessageLines = Lines({"001/002   ABC12345  " + Sjis("ひばり") + "  subject",
                                        "body\tline", std::string("typo\x08o"), LongLine});
const std::string MessageText =
    "001/002   ABC12345  ひばり  subject\nbody\tline\ntypo\n" + LongLine + "\n";

std::vector<TestEntry> Log() {
    return {{None, Lines({"start"})},
            {ForumMessage, MessageLines},
            {Logout, Lines({"BYE"})},
            {EndOfLog, ""}};
}

/// A run of the browser in one view, on entry 1.
struct ViewRun {
    const char* name;           ///< the view
    void (*run)(TestMap& log);  ///< runs the browser there until the keys run out
};

const ViewRun BothViews[] = {
    {"list", [](TestMap& log) { RunTitleList(log.map, 1); }},
    {"contents", [](TestMap& log) { RunContentsView(log.map, 1); }},
};

class EntryOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBrowser();
        // The text leaves quv in the locale's set: UTF-8 here, whatever the
        // machine's is.
        const char* before = getenv("LC_ALL");
        hadLocale = before != nullptr;
        if (hadLocale) oldLocale = before;
        setenv("LC_ALL", "C.UTF-8", 1);
        log.map.logName = logName.c_str();
        log.map.mapName = mapName.c_str();
    }
    void TearDown() override {
        if (hadLocale)
            setenv("LC_ALL", oldLocale.c_str(), 1);
        else
            unsetenv("LC_ALL");
        SetMapSaver({nullptr, nullptr, nullptr});
    }
    TempDir dir;
    std::string logName = dir / "demo.log";
    std::string mapName = dir / "demo.QUV";
    TestMap log{Log()};
    bool hadLocale = false;
    std::string oldLocale;
};

TEST_F(EntryOutTest, CopySendsTheEntryAsUtf8AndSaysHowMuch) {
    for (const ViewRun& c : BothViews) {
        SCOPED_TRACE(c.name);
        ResetBrowser();
        FakeKeys({CmdCopy});
        c.run(log);
        EXPECT_EQ(Fake.clipboardCopies, 1);
        EXPECT_EQ(Base64Decode(Fake.clipboard), MessageText);
        std::string said = "4" + std::string(CopiedLinesText) + std::to_string(MessageText.size()) +
                           CopiedBytesText;
        EXPECT_EQ(FakeShownText(24), said);
    }
}

TEST_F(EntryOutTest, RowsWithoutTextBeepAndSendNothing) {
    struct Case {
        const char* name;
        uint8_t command;
        const char* typed;  ///< the answer to its prompt; null for none
    } cases[] = {{"copy", CmdCopy, nullptr}, {"save", CmdSave, ""}, {"pipe", CmdPipe, "true"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBrowser();
        FakeKeys({c.command});  // on the end-of-log row
        if (c.typed != nullptr) {
            FakeType(c.typed);
            FakeKeys({Enter});
        }
        RunTitleList(log.map, 3);
        EXPECT_EQ(Fake.clipboardCopies, 0);
        EXPECT_EQ(Fake.beeps, 1);
        EXPECT_EQ(FakeShownText(24), NoTextText);
        for (const DisplayEvent& event : Fake.events)
            EXPECT_NE(event.kind, DisplayEvent::KeyPrompt) << "a command ran";
    }
}

TEST_F(EntryOutTest, AnEntryPastTheLimitIsCopiedInPart) {
    std::string line(70, 'y');
    std::string text;
    for (int64_t bytes = 0; bytes <= CopyLimit; bytes += 71) text += line + "\r\n";
    TestMap big({{None, Lines({"start"})}, {RoomHeader, text}, {EndOfLog, ""}});
    FakeKeys({CmdCopy});
    RunTitleList(big.map, 1);
    std::string copied = Base64Decode(Fake.clipboard);
    EXPECT_LE(static_cast<int64_t>(copied.size()), CopyLimit);
    EXPECT_EQ(copied.size() % 71, 0u) << "whole lines";
    EXPECT_EQ(copied.substr(0, 71), line + "\n");
    EXPECT_EQ(FakeShownText(24).rfind(CopiedPartText, 0), 0u) << FakeShownText(24);
}

class SaveTest : public EntryOutTest {
protected:
    void SetUp() override {
        EntryOutTest::SetUp();
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        before = here;
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(before.c_str()), 0);
        EntryOutTest::TearDown();
    }
    // Saves entry 1 from the list: the prompt's offer kept, or cleared and
    // `name` typed instead.
    void Save(const std::string& name = "") {
        FakeKeys({CmdSave});
        if (!name.empty() || clear) FakeKeys({CtrlU});
        FakeType(name);
        FakeKeys({Enter});
        RunTitleList(log.map, 1);
    }
    std::string before;
    bool clear = false;
};

TEST_F(SaveTest, TheOfferedNameIsTheLogsWithTheEntryAndEachSaveAppends) {
    Save();
    ResetBrowser();
    Save();
    EXPECT_EQ(ReadFile(dir / "demo-1.txt"), MessageText + MessageText);
    EXPECT_EQ(FakeShownText(24), "4" + std::string(SavedLinesText) + "demo-1.txt" + SavedEndText);
}

TEST_F(SaveTest, ANameTypedInsteadIsUsed) {
    Save("kept.txt");
    EXPECT_EQ(ReadFile(dir / "kept.txt"), MessageText);
    EXPECT_FALSE(std::filesystem::exists(dir / "demo-1.txt"));
}

TEST_F(SaveTest, QuvsOwnFilesAnEmptyNameAndUnwritablePlacesSaveNothing) {
    test_files::WriteFile(logName, "the log");
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        const char* name;
        std::string typed;  ///< the name typed after Ctrl-U
        std::string said;   ///< the bottom row afterwards, or empty for no notice
    } cases[] = {
        {"the log", "demo.log", SaveRefusedText},
        {"its map file", "demo.QUV", SaveRefusedText},
        {"a directory", "folder", std::string(SaveFailedText) + "Is a directory"},
        {"no such directory", "none/x.txt",
         std::string(SaveFailedText) + "No such file or directory"},
        {"an empty name cancels", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBrowser();
        clear = true;
        Save(c.typed);
        EXPECT_EQ(FakeShownText(24).rfind(c.said, 0), 0u) << FakeShownText(24);
        EXPECT_EQ(Fake.beeps, c.said.empty() ? 0 : 1);
    }
    EXPECT_EQ(ReadFile(logName), "the log");
    EXPECT_FALSE(std::filesystem::exists(mapName));
    EXPECT_FALSE(std::filesystem::exists(dir / "demo-1.txt"));
}

/// What the map saver saw when the pipe saved the map file.
struct SaveSeen {
    int saves = 0;
    int32_t barEntry = -1;
    bool fullScreen = false;  ///< the terminal was still quv's
};

int16_t SeeSave(void* context, const LogMap&, int32_t barEntry) {
    auto* seen = static_cast<SaveSeen*>(context);
    ++seen->saves;
    seen->barEntry = barEntry;
    seen->fullScreen = Fake.fullScreen;
    return 0;
}

TEST_F(EntryOutTest, ThePipeFeedsTheCommandAndAKeyComesBack) {
    for (const ViewRun& c : BothViews) {
        SCOPED_TRACE(c.name);
        ResetBrowser();
        std::string out = dir / (std::string(c.name) + ".txt");
        Fake.fullScreen = true;  // as the main sequence runs the browser
        SaveSeen seen;
        SetMapSaver({SeeSave, &seen, nullptr}, &log.map, 1);
        FakeKeys({CmdReplyMark, CmdPipe});  // a mark that must outlive the command
        FakeType("cat > " + out);
        FakeKeys({Enter, 'x'});  // the command, then the key that comes back
        c.run(log);
        EXPECT_EQ(ReadFile(out), MessageText);
        EXPECT_EQ(seen.saves, 1);
        EXPECT_EQ(seen.barEntry, 1);
        EXPECT_TRUE(seen.fullScreen) << "the map file was saved after the terminal was handed over";
        EXPECT_EQ(Fake.keyPrompt, PressKeyText);
        EXPECT_TRUE(Fake.fullScreen) << "quv did not take the terminal back";
        EXPECT_NE(FakeShownText(0).find("001/002"), std::string::npos)
            << "the view is not drawn again";
        EXPECT_EQ(FakeShownText(24), "") << "a command that succeeds says nothing";
    }
}

TEST_F(EntryOutTest, ACommandThatFailsSaysHowAndAnEmptyOneRunsNothing) {
    struct Case {
        std::string command;
        std::string said;
        bool runs;
    } cases[] = {
        {"exit 3", std::string(CommandStatusText) + "3", true},
        {"kill -TERM $$", std::string(CommandSignalText) + "15", true},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ResetBrowser();
        FakeKeys({CmdPipe});
        FakeType(c.command);
        FakeKeys({Enter, 'x'});
        RunTitleList(log.map, 1);
        EXPECT_EQ(FakeShownText(24), c.said);
        EXPECT_EQ(Fake.keyPrompt.empty(), !c.runs);
    }
}

}  // namespace

// Whole runs of the pad writer: quoted text, closings, pads per area, the
// Written flags and the stop at a pad that cannot be opened.
#include "pad/pad_writer.h"

#include "pad_helpers.h"

namespace {

// The line that reports `drafts` drafts written into `pad`, as Shift-JIS bytes.
std::string DraftsLine(int drafts, const std::string& pad) {
    return Sjis("返信の下書き ") + std::to_string(drafts) + Sjis(" 件を ") + pad + Sjis(" に書きました") + "\n";
}

class PadWriterTest : public PadTest {
protected:
    // The marker templates and sections, in the settings file WritePads opens.
    void UseMarkerSettings() {
        UseMarkerTemplates();
        fclose(TheDraft.templates);
        TheDraft.templates = nullptr;
    }

    void Mark(std::initializer_list<int16_t> entries) {
        for (int16_t i : entries) ChangeReplyMark(map, i, 1);
    }

    std::vector<int16_t> Pending() {
        std::vector<int16_t> pending;
        for (int16_t i = 0; HasMapEntry(map, i); ++i)
            if (IsPendingReply(map, i)) pending.push_back(i);
        return pending;
    }
};

TEST_F(PadWriterTest, EveryLineEndBecomesCrLfAndEveryLineIsQuoted) {
    struct Case {
        std::string text;
        const char* prefix;
        std::string quoted;
    } cases[] = {
        {"a\nb\n", ">", ">a\r\n>b\r\n"},
        {"a\r\nb\r\n", ">", ">a\r\n>b\r\n"},
        {"a\rb\r\n", ">", ">a\r\n>b\r\n"},      // a lone CR breaks the line
        {"a\r\r\n", ">", ">a\r\n>\r\n"},         // CR CR LF: an empty line follows
        {"a\n\nb\n", ">", ">a\r\n>\r\n>b\r\n"},
        {"\n", ">", ">\r\n"},
        {"a\tb\x1A" + Sjis("あ") + "\n", "", "a\tb\x1A" + Sjis("あ") + "\r\n"},
        {"a\r\r", ">", ">a\r\n>\r"},             // a final CR stays alone
    };
    for (const Case& c : cases) {
        ResetSettings();
        Set(TheSettings.PadFile, Path("q.pad"));
        Set(TheSettings.QuotePrefix, c.prefix);
        std::filesystem::remove(Path("q.pad"));
        BuildLog({{0, {}}, {EntryKind::BulletinMessage, {c.text}}});
        Mark({1});
        WritePads(map);
        EXPECT_EQ(ReadBytes(Path("q.pad")), c.quoted + "/POST\r\n") << c.text;
    }
}

TEST_F(PadWriterTest, ClosingFollowsTheKindWhenNoSectionApplies) {
    Set(TheSettings.PadFile, Path("all.pad"));
    Set(TheSettings.MailClosing, "mail bye\\n");
    Set(TheSettings.MessageClosing, "bye $h\\n");
    BuildLog({{0, {}},
              {EntryKind::MailMessage, {" 1  Saburo            MNO12345", "    x", "hi"}},
              {EntryKind::ForumMessage, {"001/005   ABC12345  Taro              s"}}});
    Mark({1, 2});
    WritePads(map);
    EXPECT_EQ(ReadBytes(Path("all.pad")),
              " 1  Saburo            MNO12345\r\n    x\r\nhi\r\nmail bye\r\n/POST\r\n"
              "001/005   ABC12345  Taro              s\r\nbye Taro\r\n/POST\r\n");
}

TEST_F(PadWriterTest, SessionGoesToOnePadPerAreaAndIsWrittenOnce) {
    LoadSession();
    UseMarkerSettings();
    std::filesystem::create_directory(Path("pads"));
    Set(TheSettings.PadDirectory, Path("pads"));
    TheSettings.PadNaming = 1;
    Set(TheSettings.QuotePrefix, ">");
    WriteBytes(Path("pads/FXYZ.M03"), std::string("earlier draft\r\n\x1A", 16));
    Mark({4, 5, 10, 12, 14, 16, 17});
    WritePads(map);

    EXPECT_EQ(ReadBytes(Path("pads/FXYZ.M03")),
              "earlier draft\r\n"
              "<area FXYZ>\r\n<room 3>\r\n<msg 1 Taro ABC12345 Hello there>\r\nopen FXYZ room 3\r\n"
              ">001/005   ABC12345  Taro              RE:Hello there\r\n"
              ">( 3)    96/02/01 13:00\r\n>first line\r\n>\r\n"
              "full FXYZ\r\n/POST\r\n"
              "<msg 2 " + Sjis("花子") + " DEF12345  Second>\r\nopen FXYZ room 3\r\n"
              ">002/005   DEF12345  " + Sjis("花子　　") + "          Re: Second\r\n"
              ">( 3)    96/02/01 13:10\r\n>second\r\n"
              "short FXYZ\r\n/POST\r\n");
    EXPECT_EQ(ReadBytes(Path("pads/FABC.M12")),
              "<area FABC>\r\n<room 12>\r\n<msg 10 Jiro GHI12345 Long form>\r\nforum open FABC\r\n"
              ">00010/00020 GHI12345  Jiro             RE^2:RE:Long form\r\n>long\r\n"
              "forum short\r\n/POST\r\n");
    EXPECT_EQ(ReadBytes(Path("pads/Hometown")),
              "<hp Hometown JKL12345>\r\n<hpmsg 1 Owner>\r\nhp open Hometown\r\n"
              ">001  [96/02/01 10:00]  JKL12345      Owner says hello\r\n>home\r\n"
              "hp full\r\n/POST\r\n");
    EXPECT_EQ(ReadBytes(Path("pads/MAIL.NEW")),
              "<mail MNO12345 Meeting>\r\nmail open MNO12345\r\n"
              "> 1  Saburo            MNO12345 96/02/01 10:00\r\n"
              ">" + Sjis("    題名：") + "RE:Meeting\r\n>mail body\r\n"
              "mail short\r\n/POST\r\n");
    EXPECT_EQ(ReadBytes(Path("pads/MAIL:MNO12345")),
              "<msg 1  PQR12345 Bulletin one>\r\nmail open PQR12345\r\n"
              ">  1   PQR12345   2/01 ........Bulletin one\r\n"
              "mail short\r\n/POST\r\n"
              "<short>\r\n"
              ">  2   STU12345   2/01 ........Bulletin two\r\n"
              "mail short\r\n/POST\r\n");
    for (int16_t i : {4, 5, 10, 12, 14, 16, 17})
        EXPECT_TRUE(map.words[i] & EntryFlag::Written) << i;
    EXPECT_TRUE(Pending().empty());

    // A second run over the same marks writes nothing.
    std::vector<std::string> before;
    for (const auto& pad : std::filesystem::directory_iterator(Path("pads")))
        before.push_back(ReadBytes(pad.path()));
    TheDraft = {};
    WritePads(map);
    std::vector<std::string> after;
    for (const auto& pad : std::filesystem::directory_iterator(Path("pads")))
        after.push_back(ReadBytes(pad.path()));
    EXPECT_EQ(after, before);
}

// One line per pad file that received drafts, with its own count, however the
// drafts of the log alternate between the files; nothing when none was written.
TEST_F(PadWriterTest, LeavingLineCountsTheDraftsOfEachPad) {
    std::vector<Entry> entries{{0, {}}};
    for (const char* forum : {"FA", "FB", "FA"}) {
        std::string name = forum;
        entries.push_back({EntryKind::ServiceMove, {"FORUM>GO " + name}});
        entries.push_back({EntryKind::RoomHeader, {"- " + name + " MES( 1):Room      96/02/01 -"}});
        entries.push_back({EntryKind::ForumMessage, {"001/005   ABC12345  Taro              s", "t"}});
        entries.push_back({EntryKind::ForumMessage, {"002/005   ABC12345  Taro              s", "t"}});
    }
    BuildLog(entries);
    std::filesystem::create_directories(Path("pads"));
    Set(TheSettings.PadDirectory, Path("pads"));
    TheSettings.PadNaming = 1;
    Mark({3, 4, 7, 11, 12});
    testing::internal::CaptureStdout();
    WritePads(map);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              DraftsLine(4, Path("pads/FA.M01")) + DraftsLine(1, Path("pads/FB.M01")));
    TheDraft = {};
    testing::internal::CaptureStdout();
    WritePads(map);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(PadWriterTest, APadThatCannotBeCreatedStopsTheRun) {
    std::vector<Entry> entries{{0, {}}};
    for (const char* forum : {"FA", "FB", "FC", "FD", "FE"}) {
        std::string name = forum;
        entries.push_back({EntryKind::ServiceMove, {"FORUM>GO " + name}});
        entries.push_back({EntryKind::RoomHeader, {"- " + name + " MES( 1):Room      96/02/01 -"}});
        entries.push_back({EntryKind::ForumMessage, {"001/005   ABC12345  Taro              s", "t"}});
    }
    BuildLog(entries);
    std::filesystem::create_directories(Path("pads/FC.M01"));  // a directory, not a pad
    Set(TheSettings.PadDirectory, Path("pads"));
    TheSettings.PadNaming = 1;
    Mark({3, 6, 9, 12, 15});
    testing::internal::CaptureStdout();
    WritePads(map);
    // The drafts that did reach their pads are still reported.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "PAD file \"" + Path("pads/FC.M01") + "\" can not open.\n" +
                  DraftsLine(1, Path("pads/FA.M01")) + DraftsLine(1, Path("pads/FB.M01")));
    EXPECT_TRUE(Exists(Path("pads/FA.M01")));
    EXPECT_EQ(ReadBytes(Path("pads/FB.M01")), "001/005   ABC12345  Taro              s\r\nt\r\n/POST\r\n");
    EXPECT_FALSE(Exists(Path("pads/FD.M01")));
    EXPECT_EQ(Pending(), (std::vector<int16_t>{9, 12, 15}));
}

TEST_F(PadWriterTest, MarkedEntryZeroIsSkippedAndKeepsItsMark) {
    Set(TheSettings.PadFile, Path("all.pad"));
    BuildLog({{0, {"before the login"}}, {EntryKind::BulletinMessage, {"x"}}});
    WritePads(map);
    EXPECT_FALSE(Exists(Path("all.pad")));  // nothing marked: no pad

    Mark({0, 1});
    testing::internal::CaptureStdout();
    WritePads(map);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), DraftsLine(1, Path("all.pad")));
    EXPECT_EQ(ReadBytes(Path("all.pad")), "x\r\n/POST\r\n");
    EXPECT_EQ(Pending(), std::vector<int16_t>{0});
}

}  // namespace

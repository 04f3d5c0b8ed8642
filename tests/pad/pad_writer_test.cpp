// Whole runs of the pad writer: quoted text, closings, pads per area, the
// Written flags and when they are saved, the stop at a pad that cannot be
// opened, written or synced, pads that are no regular file of the user's, a
// log cut short, and the lock that keeps two writers of one pad apart.
#include "pad/pad_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "pad_helpers.h"
#include "platform/faults.h"

namespace {

// The line that reports `drafts` drafts written into `pad`, as Shift-JIS bytes.
std::string DraftsLine(int drafts, const std::string& pad) {
    return Sjis("返信の下書き ") + std::to_string(drafts) + Sjis(" 件を ") + pad +
           Sjis(" に書きました") + "\n";
}

class PadWriterTest : public PadTest {
protected:
    // The marker templates and sections, in the settings file WritePads opens.
    void UseMarkerSettings() {
        UseMarkerTemplates();
        fclose(draft.templates);
        draft.templates = nullptr;
    }

    void Mark(std::initializer_list<int16_t> entries) {
        for (int16_t i : entries) ChangeReplyMark(map, i, MarkOp::Set);
    }

    // A forum message under a room header of the forum `name`.
    void BuildRoom(const std::string& name) {
        BuildLog({{0, {}},
                  {EntryKind::ServiceMove, {"FORUM>GO FX"}},
                  {EntryKind::RoomHeader, {"- " + name + " MES( 1):Room      96/02/01 -"}},
                  {EntryKind::ForumMessage, {"001/005   ABC12345  Taro              s"}}});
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
        {"a\rb\r\n", ">", ">a\r\n>b\r\n"},  // a lone CR breaks the line
        {"a\r\r\n", ">", ">a\r\n>\r\n"},    // CR CR LF: an empty line follows
        {"a\n\nb\n", ">", ">a\r\n>\r\n>b\r\n"},
        {"\n", ">", ">\r\n"},
        {"a\tb\x1A" + Sjis("あ") + "\n", "", "a\tb" + Sjis("あ") + "\r\n"},  // 0x1A vanishes
        {"a\r\r", ">", ">a\r\n>\r\n"},  // a final CR ends its line as any other
    };
    for (const Case& c : cases) {
        ResetSettings();
        Set(TheSettings.PadFile, Path("q.pad"));
        Set(TheSettings.QuotePrefix, c.prefix);
        std::filesystem::remove(Path("q.pad"));
        BuildLog({{0, {}}, {EntryKind::BulletinMessage, {c.text}}});
        Mark({1});
        WritePads(map);
        EXPECT_EQ(ReadFile(Path("q.pad")), c.quoted + "/POST\r\n") << c.text;
    }
}

// The quote is the message as quv shows it, and ends where the session after
// it begins: the first prompt line after the first line.
TEST_F(PadWriterTest, QuoteHoldsTheMessageAndNothingOfTheSessionAfterIt) {
    const std::string kanji = Sjis("あ");
    const std::string quote = Sjis("＞");
    struct Case {
        const char* what;
        std::string text;
        std::string quoted;
    } cases[] = {
        {"colour codes", "h\n\x1b[1;33mtext\x1b[0m\n", ">h\r\n>[1;33mtext[0m\r\n"},
        {"other control bytes", std::string("h\nab\bc\0d\x1a\n", 10), ">h\r\n>acd\r\n"},
        {"prompts after a message", "h\nbody\n\nFORUM>\nFORUM>TOP\n", ">h\r\n>body\r\n>\r\n"},
        {"the reply session after a mail",
         "h\nbody\n\nMAIL>WRITE BQE11458\n" + Sjis("題名：Re:x") + "\n/E\n" +
             Sjis("送信しました。") + "\n",
         ">h\r\n>body\r\n>\r\n"},
        {"the bare service prompt at the end", "h\nbody\n" + quote + "\n" + quote + "\n",
         ">h\r\n>body\r\n"},
        {"the bare service prompt before another", "h\n" + quote + "\nBBS>E\n", ">h\r\n"},
        {"an empty line of a Japanese quote",
         "h\n" + quote + kanji + "\n" + quote + "\n" + quote + kanji + "\n",
         ">h\r\n>" + quote + kanji + "\r\n>" + quote + "\r\n>" + quote + kanji + "\r\n"},
        {"a prompt as the first line", "FORUM>RE 3\ntext\nFORUM>\n", ">FORUM>RE 3\r\n>text\r\n"},
        {"a line longer than the width", "h\n" + std::string(79, 'a') + kanji + "yz\n",
         ">h\r\n>" + std::string(79, 'a') + kanji + "yz\r\n"},
        {"a line of exactly the width", "h\n" + std::string(80, 'a') + "\nb\n",
         ">h\r\n>" + std::string(80, 'a') + "\r\n>b\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSettings();
        Set(TheSettings.PadFile, Path("q.pad"));
        Set(TheSettings.QuotePrefix, ">");
        std::filesystem::remove(Path("q.pad"));
        BuildLog({{0, {}}, {EntryKind::BulletinMessage, {c.text}}, {EntryKind::Logout, {"x"}}});
        Mark({1});
        WritePads(map);
        EXPECT_EQ(ReadFile(Path("q.pad")), c.quoted + "/POST\r\n");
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
    EXPECT_EQ(ReadFile(Path("all.pad")),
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
    WriteFile(Path("pads/FXYZ.M03"), std::string("earlier draft\r\n\x1A", 16));
    Mark({4, 5, 10, 12, 14, 16, 17});
    WritePads(map);

    EXPECT_EQ(ReadFile(Path("pads/FXYZ.M03")),
              "earlier draft\r\n"
              "<area FXYZ>\r\n<room 3>\r\n<msg 1 Taro ABC12345 Hello there>\r\nopen FXYZ room 3\r\n"
              ">001/005   ABC12345  Taro              RE:Hello there\r\n"
              ">( 3)    96/02/01 13:00\r\n>first line\r\n>\r\n"
              "full FXYZ\r\n/POST\r\n"
              "<msg 2 " +
                  Sjis("花子") +
                  " DEF12345  Second>\r\nopen FXYZ room 3\r\n"
                  ">002/005   DEF12345  " +
                  Sjis("花子　　") +
                  "          Re: Second\r\n"
                  ">( 3)    96/02/01 13:10\r\n>second\r\n"
                  "short FXYZ\r\n/POST\r\n");
    EXPECT_EQ(ReadFile(Path("pads/FABC.M12")),
              "<area FABC>\r\n<room 12>\r\n<msg 10 Jiro GHI12345 Long form>\r\nforum open FABC\r\n"
              ">00010/00020 GHI12345  Jiro             RE^2:RE:Long form\r\n>long\r\n"
              "forum short\r\n/POST\r\n");
    EXPECT_EQ(ReadFile(Path("pads/Hometown")),
              "<hp Hometown JKL12345>\r\n<hpmsg 1 Owner>\r\nhp open Hometown\r\n"
              ">001  [96/02/01 10:00]  JKL12345      Owner says hello\r\n>home\r\n"
              "hp full\r\n/POST\r\n");
    EXPECT_EQ(ReadFile(Path("pads/MAIL.NEW")),
              "<mail MNO12345 Meeting>\r\nmail open MNO12345\r\n"
              "> 1  Saburo            MNO12345 96/02/01 10:00\r\n"
              ">" +
                  Sjis("    題名：") +
                  "RE:Meeting\r\n>mail body\r\n"
                  "mail short\r\n/POST\r\n");
    // The board's drafts go to the board's pad, not the mail sender's.
    EXPECT_EQ(ReadFile(Path("pads/BUL")),
              "BUL\r\n<msg 1  PQR12345 Bulletin one>\r\nhp open BUL\r\n"
              ">  1   PQR12345   2/01 ........Bulletin one\r\n"
              "hp full\r\n/POST\r\n"
              "<short>\r\n"
              ">  2   STU12345   2/01 ........Bulletin two\r\n"
              "hp full\r\n/POST\r\n");
    EXPECT_FALSE(Exists(Path("pads/MAIL:MNO12345")));
    for (int16_t i : {4, 5, 10, 12, 14, 16, 17})
        EXPECT_TRUE(map.words[i] & EntryFlag::Written) << i;
    EXPECT_TRUE(Pending().empty());

    // A second run over the same marks writes nothing.
    std::vector<std::string> before;
    for (const auto& pad : std::filesystem::directory_iterator(Path("pads")))
        before.push_back(ReadFile(pad.path()));
    WritePads(map);
    std::vector<std::string> after;
    for (const auto& pad : std::filesystem::directory_iterator(Path("pads")))
        after.push_back(ReadFile(pad.path()));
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
        entries.push_back(
            {EntryKind::ForumMessage, {"001/005   ABC12345  Taro              s", "t"}});
        entries.push_back(
            {EntryKind::ForumMessage, {"002/005   ABC12345  Taro              s", "t"}});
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
    testing::internal::CaptureStdout();
    WritePads(map);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A HomeParty whose owner the log never gave is written with a placeholder
// for the ID, and the leaving line says how many drafts hold one.
TEST_F(PadWriterTest, LeavingLineCountsTheDraftsThatNeedAnOwner) {
    Set(TheSettings.PadFile, Path("all.pad"));
    Set(TheSettings.HomePartyTemplate, "GO HP\\nMOVE $I\\n");
    const std::string prompt = Sjis("＞");
    BuildLog({{0, {}},
              {EntryKind::HomeParty, {prompt + "GO HP", "HP>MOVE 1"}},
              {EntryKind::HomePartyMessage, {"001  [96/02/01 10:00]  JKL12345      Owner  x"}},
              {EntryKind::HomePartyMessage, {"002  [96/02/01 10:00]  JKL12345      Owner  y"}}});
    Mark({2, 3});
    testing::internal::CaptureStdout();
    WritePads(map);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              Sjis("返信の下書き 2 件を ") + Path("all.pad") + Sjis(" に書きました（うち 1 件は ") +
                  std::string(8, '?') + Sjis(" をオーナーの ID に直して下さい）") + "\n");
    EXPECT_EQ(ReadFile(Path("all.pad")).substr(0, 22),
              "GO HP\r\nMOVE " + std::string(8, '?') + "\r\n");
}

TEST_F(PadWriterTest, APadThatCannotBeCreatedStopsTheRun) {
    std::vector<Entry> entries{{0, {}}};
    for (const char* forum : {"FA", "FB", "FC", "FD", "FE"}) {
        std::string name = forum;
        entries.push_back({EntryKind::ServiceMove, {"FORUM>GO " + name}});
        entries.push_back({EntryKind::RoomHeader, {"- " + name + " MES( 1):Room      96/02/01 -"}});
        entries.push_back(
            {EntryKind::ForumMessage, {"001/005   ABC12345  Taro              s", "t"}});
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
    EXPECT_EQ(ReadFile(Path("pads/FB.M01")),
              "001/005   ABC12345  Taro              s\r\nt\r\n/POST\r\n");
    EXPECT_FALSE(Exists(Path("pads/FD.M01")));
    EXPECT_EQ(Pending(), (std::vector<int16_t>{9, 12, 15}));
}

// Nothing but a regular file of the user's own takes drafts: a device, a
// FIFO (never waited on), a link (its target untouched) and another user's
// file are refused, and every draft stays pending.
TEST_F(PadWriterTest, APadThatIsNoRegularFileOfTheUsersIsRefused) {
    BuildLog({{0, {}}, {EntryKind::BulletinMessage, {"a"}}, {EntryKind::BulletinMessage, {"b"}}});
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    WriteFile(Path("target"), "keep me");
    std::filesystem::create_symlink(Path("target"), Path("link"));
    WriteFile(Path("theirs"), "theirs");
    bool root = geteuid() == 0 && chown(Path("theirs").c_str(), 1, 1) == 0;
    struct {
        std::string pad;
        const char* why;
    } cases[] = {
        {"/dev/full", "not a regular file"},
        {Path("fifo"), "not a regular file"},
        {Path("link"), "not a regular file"},
        {Path("theirs"), "the file belongs to another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pad);
        if (c.pad == Path("theirs") && !root) continue;  // only root can give a file away
        Set(TheSettings.PadFile, c.pad);
        Mark({1, 2});
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(WritePads(map), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "PAD file \"" + c.pad + "\" can not open.\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "quv: pad file " + c.pad + ": " + c.why + "\n");
        EXPECT_EQ(Pending(), (std::vector<int16_t>{1, 2}));
    }
    EXPECT_EQ(ReadFile(Path("target")), "keep me");
    EXPECT_EQ(ReadFile(Path("theirs")), "theirs");
}

TEST_F(PadWriterTest, ANewPadIsTheUsersAlone) {
    Set(TheSettings.PadFile, Path("new.pad"));
    BuildLog({{0, {}}, {EntryKind::BulletinMessage, {"a"}}});
    Mark({1});
    testing::internal::CaptureStdout();
    EXPECT_EQ(WritePads(map), 0);
    testing::internal::GetCapturedStdout();
    struct stat status;
    ASSERT_EQ(stat(Path("new.pad").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

/// What the flag saver saw each time it was called: the drafts flagged Written.
struct FlagSaves {
    const LogMap* map;         ///< the map being written
    std::vector<int> written;  ///< per call, the entries flagged Written then
    int failAt = 0;            ///< the call (from 1) that fails, or 0
};

int16_t RecordFlags(void* context) {
    FlagSaves& saves = *static_cast<FlagSaves*>(context);
    int written = 0;
    for (uint32_t k = 0; k < saves.map->count; ++k)
        if (saves.map->words[k] & EntryFlag::Written) ++written;
    saves.written.push_back(written);
    return static_cast<int>(saves.written.size()) == saves.failAt ? -1 : 0;
}

class PadBatchTest : public PadWriterTest {
protected:
    static constexpr int Drafts = 2 * DraftsPerSync + 4;
    void SetUp() override {
        PadWriterTest::SetUp();
        Set(TheSettings.PadFile, Path("all.pad"));
        WriteFile(Path("all.pad"), "earlier\r\n");
        std::vector<Entry> entries{{0, {}}};
        for (int k = 1; k <= Drafts; ++k) entries.push_back({EntryKind::BulletinMessage, {"m"}});
        BuildLog(entries);
        for (int16_t i = 1; i <= Drafts; ++i) ChangeReplyMark(map, i, MarkOp::Set);
        saves.map = &map;
    }
    void TearDown() override {
        for (FileCall call : {FileCall::Write, FileCall::Sync}) FailFileCall(call, 0, 0);
        PadWriterTest::TearDown();
    }
    // Runs the writer; gives what it printed on standard output.
    std::string Write(int expected) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(WritePads(map, nullptr, nullptr, {RecordFlags, &saves}), expected);
        errors = testing::internal::GetCapturedStderr();
        return testing::internal::GetCapturedStdout();
    }
    static std::string DraftsText(int n) {
        std::string text;
        for (int k = 0; k < n; ++k) text += "m\r\n/POST\r\n";
        return text;
    }
    FlagSaves saves;
    std::string errors;
};

// The flags are saved after every DraftsPerSync drafts and when the pad is
// left, each time with exactly the drafts synced so far.
TEST_F(PadBatchTest, TheFlagsAreSavedWithEachBatchOnTheDisk) {
    EXPECT_EQ(Write(0), DraftsLine(Drafts, Path("all.pad")));
    EXPECT_EQ(saves.written, (std::vector<int>{DraftsPerSync, 2 * DraftsPerSync, Drafts}));
    EXPECT_EQ(ReadFile(Path("all.pad")), "earlier\r\n" + DraftsText(Drafts));
}

// A sync that fails clears the flags of its batch and cuts its drafts off:
// only the drafts on the disk are flagged, counted and kept, and the next run
// writes the rest once.
TEST_F(PadBatchTest, AFailedSyncTakesBackItsBatch) {
    FailFileCall(FileCall::Sync, 2, EIO);
    std::string out = Write(-1);
    EXPECT_EQ(out, "PAD file \"" + Path("all.pad") + "\" can not open.\n" +
                       DraftsLine(DraftsPerSync, Path("all.pad")));
    EXPECT_EQ(errors, "quv: pad file " + Path("all.pad") + ": " + strerror(EIO) + "\n");
    EXPECT_EQ(saves.written, std::vector<int>{DraftsPerSync});
    EXPECT_EQ(ReadFile(Path("all.pad")), "earlier\r\n" + DraftsText(DraftsPerSync));
    EXPECT_EQ(Pending().size(), static_cast<size_t>(Drafts - DraftsPerSync));
    EXPECT_EQ(Pending().front(), DraftsPerSync + 1);

    saves.written.clear();
    EXPECT_EQ(Write(0), DraftsLine(Drafts - DraftsPerSync, Path("all.pad")));
    EXPECT_EQ(ReadFile(Path("all.pad")), "earlier\r\n" + DraftsText(Drafts));
    EXPECT_TRUE(Pending().empty());
}

// A save that fails stops the writer after the batch it was for: no more
// drafts than one batch can be written twice by the next run.
TEST_F(PadBatchTest, AFailedSaveStopsTheWriter) {
    saves.failAt = 1;
    Write(-1);
    EXPECT_EQ(saves.written, std::vector<int>{DraftsPerSync});
    EXPECT_EQ(ReadFile(Path("all.pad")), "earlier\r\n" + DraftsText(DraftsPerSync));
}

// A draft whose write fails is cut off; the drafts before it are synced,
// counted and saved.
TEST_F(PadBatchTest, AFailedWriteKeepsTheDraftsBeforeIt) {
    FailFileCall(FileCall::Write, 3, EIO);
    EXPECT_EQ(Write(-1), "PAD file \"" + Path("all.pad") + "\" can not open.\n" +
                             DraftsLine(2, Path("all.pad")));
    EXPECT_EQ(saves.written, std::vector<int>{2});
    EXPECT_EQ(ReadFile(Path("all.pad")), "earlier\r\n" + DraftsText(2));
    EXPECT_EQ(Pending().front(), 3);
}

// The log cut short while quv ran: a draft never goes out without its text.
TEST_F(PadWriterTest, ALogThatEndsBeforeAnEntryStopsTheWriter) {
    Set(TheSettings.PadFile, Path("all.pad"));
    BuildLog({{0, {}},
              {EntryKind::BulletinMessage, {"first"}},
              {EntryKind::BulletinMessage, {"second"}}});
    Mark({1, 2});
    ASSERT_EQ(ftruncate(fileno(map.log), static_cast<off_t>(EndOf(map, 1) + 3)), 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(WritePads(map, Path("test.log").c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), DraftsLine(1, Path("all.pad")));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("quv: " + Path("test.log") + ": the log ends before entry 2 does", 0), 0u)
        << err;
    EXPECT_EQ(ReadFile(Path("all.pad")), "first\r\n/POST\r\n");
    EXPECT_EQ(Pending(), std::vector<int16_t>{2});
}

TEST_F(PadWriterTest, ADraftThatDoesNotFitIsCutOffAndStaysPending) {
    // A file size limit stands in for a full disk: writes beyond it fail.
    Set(TheSettings.PadFile, Path("all.pad"));
    WriteFile(Path("all.pad"), std::string("earlier\r\n\x1A", 10));
    std::vector<Entry> entries{{0, {}}};
    for (int k = 1; k <= 40; ++k)
        entries.push_back({EntryKind::BulletinMessage, {"message " + std::to_string(k + 100)}});
    BuildLog(entries);
    for (int16_t i = 1; i <= 40; ++i) ChangeReplyMark(map, i, MarkOp::Set);
    const int draft = 20;  // "message 1kk\r\n/POST\r\n"
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 9 + 5 * draft + draft / 2;
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = WritePads(map);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, "PAD file \"" + Path("all.pad") + "\" can not open.\n" +
                       DraftsLine(5, Path("all.pad")));
    EXPECT_EQ(err, "quv: pad file " + Path("all.pad") + ": " + strerror(EFBIG) + "\n");
    std::string expected = "earlier\r\n";
    for (int k = 1; k <= 5; ++k) expected += "message " + std::to_string(k + 100) + "\r\n/POST\r\n";
    EXPECT_EQ(ReadFile(Path("all.pad")), expected);
    std::vector<int16_t> left;
    for (int16_t i = 6; i <= 40; ++i) left.push_back(i);
    EXPECT_EQ(Pending(), left);

    // The next run goes on where this one stopped, writing each draft once.
    EXPECT_EQ(WritePads(map), 0);
    for (int k = 6; k <= 40; ++k)
        expected += "message " + std::to_string(k + 100) + "\r\n/POST\r\n";
    EXPECT_EQ(ReadFile(Path("all.pad")), expected);
    EXPECT_TRUE(Pending().empty());
}

TEST_F(PadWriterTest, APadNamedAfterOneOfQuvsFilesIsRefused) {
    // Room headers from the log name the pads in PadNaming 1.
    struct Case {
        const char* area;
        const char* file;  ///< what the pad would have overwritten
    } cases[] = {
        {"test.log", "test.log"}, {"test.QUV", "test.QUV"}, {"quv.CFG", "quv.CFG"},
        {"quv.KEY", "quv.KEY"},   {"quv", "quv"},           {"./quv.HP", "quv.HP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        Set(TheSettings.PadDirectory, dir);
        TheSettings.PadNaming = 1;
        BuildRoom(c.area);
        for (const char* own : {"quv.CFG", "quv.KEY", "quv", "quv.HP", "test.QUV"})
            WriteFile(Path(own), "own");
        Mark({3});
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(WritePads(map, Path("test.log").c_str(), Path("test.QUV").c_str()), -1);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find("can not open."), std::string::npos);
        EXPECT_NE(err.find("quv's own files"), std::string::npos);
        EXPECT_EQ(Pending(), std::vector<int16_t>{3});
        if (std::string(c.file) != "test.log") {
            EXPECT_EQ(ReadFile(Path(c.file)), "own");
        }
    }
    // A map file that does not exist yet is still recognised by its place.
    std::filesystem::remove(Path("test.QUV"));
    BuildRoom("test.QUV");
    Mark({3});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(WritePads(map, Path("test.log").c_str(), (dir + "/./test.QUV").c_str()), -1);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Exists(Path("test.QUV")));
}

TEST_F(PadWriterTest, APadNamedAfterTheUsersOwnCopyOfAFileIsRefused) {
    // quv reads the user's quv.KEY from $XDG_CONFIG_HOME/quv first; a pad
    // directory there must not let a room header overwrite it.
    const char* saved = getenv("XDG_CONFIG_HOME");
    std::string keep = saved ? saved : "";
    std::filesystem::create_directories(Path("xdg/quv"));
    WriteFile(Path("xdg/quv/quv.KEY"), "own");
    setenv("XDG_CONFIG_HOME", Path("xdg").c_str(), 1);
    Set(TheSettings.PadDirectory, Path("xdg/quv"));
    TheSettings.PadNaming = 1;
    BuildRoom("quv.KEY");
    Mark({3});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = WritePads(map, Path("test.log").c_str(), Path("test.QUV").c_str());
    testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    if (saved)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(result, -1);
    EXPECT_NE(err.find("quv's own files"), std::string::npos);
    EXPECT_EQ(ReadFile(Path("xdg/quv/quv.KEY")), "own");
}

TEST_F(PadWriterTest, APadLockedByAnotherWriterIsWaitedFor) {
    Set(TheSettings.PadFile, Path("shared.pad"));
    BuildLog({{0, {}}, {EntryKind::BulletinMessage, {"mine"}}});
    Mark({1});
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // Another writer appends its piece in two halves while holding the lock.
        int fd = open(Path("shared.pad").c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
        flock(fd, LOCK_EX);
        if (write(ready[1], "r", 1) != 1 || write(fd, "their ", 6) != 6) _exit(1);
        usleep(200 * 1000);
        if (write(fd, "piece\r\n", 7) != 7) _exit(1);
        _exit(0);
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(WritePads(map), 0);
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(Path("shared.pad")), "their piece\r\nmine\r\n/POST\r\n");
    close(ready[0]);
    close(ready[1]);
}

// A mark stored on the user's own sent mail stays, and writes nothing.
TEST_F(PadWriterTest, SentMailIsNotAnswered) {
    Set(TheSettings.PadFile, Path("all.pad"));
    const std::string divider =
        "---/ Sent mail /---------------------/ 96/03/08 08:40 -------------------";
    BuildLog({{0, {}},
              {EntryKind::MailMessage, {divider, "to BQE11458", "mine"}},
              {EntryKind::MailMessage, {" 1  Saburo            MNO12345", "    x", "hi"}}});
    Mark({1, 2});
    testing::internal::CaptureStdout();
    EXPECT_EQ(WritePads(map), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), DraftsLine(1, Path("all.pad")));
    EXPECT_EQ(ReadFile(Path("all.pad")),
              " 1  Saburo            MNO12345\r\n    x\r\nhi\r\n/POST\r\n");
    EXPECT_EQ(Pending(), std::vector<int16_t>{1});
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
    EXPECT_EQ(ReadFile(Path("all.pad")), "x\r\n/POST\r\n");
    EXPECT_EQ(Pending(), std::vector<int16_t>{0});
}

}  // namespace

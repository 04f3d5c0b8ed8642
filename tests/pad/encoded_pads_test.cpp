// Drafts of logs kept in UTF-8, EUC-JP and ISO-2022-JP: the same log in each
// encoding, every message marked, gives the pads the Shift-JIS log gives, in
// its own encoding (converted back by the tests' own converter, not quv's),
// ISO-2022-JP back in ASCII before every line end. And a pad is never mixed:
// one that holds drafts in another encoding is left untouched, the leaving
// line says so, and the drafts go to the pad named with their encoding.
#include <map>

#include "analysis/analysis.h"
#include "pad/pad_writer.h"
#include "pad_helpers.h"
#include "support/encoded_log.h"
#include "support/generated_log.h"
#include "text/text.h"

namespace {

using encoded_log::Decoded;
using encoded_log::Encoded;

/// The pad files of a directory, by name, with what they hold.
using Pads = std::map<std::string, std::string>;

class EncodedPadsTest : public PadTest {
protected:
    // Analyses `sjis` converted into `encoding`, marks every message and
    // writes the drafts with the shipped settings, one pad per area in
    // `pads`; gives the pads as their bytes stand.
    Pads DraftEveryMessage(const std::string& sjis, Encoding encoding, const std::string& pads) {
        test_files::TestMap log(200000, Encoded(encoding, sjis));
        SetLogEncoding(log.map, encoding);
        CopyText(ProgramPath, sizeof ProgramPath, QUV_DATA "/quv");
        EXPECT_EQ(ReadSettings(ProgramPath), 0);
        std::filesystem::create_directory(pads);
        Set(TheSettings.PadDirectory, pads);
        TheSettings.PadNaming = 1;
        Rooms = {};
        {
            test_files::CapturedStdout quiet;
            EXPECT_EQ(AnalyseLog(log.map), 0);
            for (int32_t e = 1; HasMapEntry(log.map, e); ++e)
                if (IsReplyableKind(KindOf(log.map, e))) ChangeReplyMark(log.map, e, MarkOp::Set);
            EXPECT_EQ(WritePads(log.map), 0);
            quiet.Take();
        }
        Pads written;
        for (const auto& pad : std::filesystem::directory_iterator(pads))
            written[pad.path().filename()] = ReadFile(pad.path());
        return written;
    }
};

// True when every line of the ISO-2022-JP text is back in ASCII before its
// line end (and the text before its end).
bool EveryLineEndsInAscii(const std::string& jis) {
    bool ascii = true;
    for (size_t k = 0; k < jis.size(); ++k) {
        if (jis[k] == '\x1b' && k + 2 < jis.size())
            ascii = jis[k + 1] == '(' && (jis[k + 2] == 'B' || jis[k + 2] == 'J');
        if ((jis[k] == '\r' || jis[k] == '\n') && !ascii) return false;
    }
    return ascii;
}

TEST_F(EncodedPadsTest, EveryEncodingGivesTheShiftJisLogsDrafts) {
    const struct {
        const char* name;
        std::string log;
    } logs[] = {
        {"demo", ReadFile(QUV_DATA "/demo.log")},
        {"generated", generated_log::Generate(23, 160 * 1024).text},
    };
    for (const auto& log : logs) {
        Pads expected = DraftEveryMessage(log.log, Encoding::ShiftJis, Path(log.name));
        ASSERT_GT(expected.size(), 2u) << log.name;
        for (Encoding encoding : encoded_log::OtherEncodings) {
            SCOPED_TRACE(std::string(log.name) + " in " + EncodingName(encoding));
            Pads pads =
                DraftEveryMessage(log.log, encoding, Path(log.name) + "." + EncodingName(encoding));
            ASSERT_EQ(pads.size(), expected.size());
            bool encoded = false;
            for (const auto& [name, text] : pads) {
                ASSERT_EQ(expected.count(name), 1u) << name;
                EXPECT_EQ(Decoded(encoding, text), expected[name]) << name;
                encoded = encoded || text != expected[name];
                if (encoding == Encoding::Iso2022Jp) {
                    EXPECT_TRUE(EveryLineEndsInAscii(text)) << name;
                }
            }
            EXPECT_TRUE(encoded) << "the pads are in the log's encoding, not Shift-JIS";
        }
    }
}

// The pad the settings name may already hold drafts (with a DOS end-of-file
// byte after them); the mail of a log in `log` goes to the pad that fits.
TEST_F(EncodedPadsTest, APadIsNeverMixed) {
    const std::string sjisDrafts = Sjis("こんにちは\r\n/POST\r\n\x1A");
    const std::string utf8Drafts = Encoded(Encoding::Utf8, sjisDrafts);
    const std::string eucDrafts = Encoded(Encoding::EucJp, sjisDrafts);
    const struct Case {
        const char* pad;        ///< the PadFile setting
        std::string held;       ///< what it holds before the run
        std::string heldNamed;  ///< what the pad named with the encoding holds ("-": none)
        Encoding log;           ///< the log's encoding
        const char* written;    ///< the pad the drafts go to; null: none can be had
        const char* heldIn;     ///< the encoding the leaving line says the pad holds, or null
    } cases[] = {
        // A Shift-JIS log's drafts join a Shift-JIS pad, as they always have.
        {"quv.PAD", sjisDrafts, "-", Encoding::ShiftJis, "quv.PAD", nullptr},
        {"quv.PAD", sjisDrafts, "-", Encoding::Utf8, "quv.utf-8.PAD", "sjis"},
        {"quv.PAD", utf8Drafts, "-", Encoding::ShiftJis, "quv.sjis.PAD", "utf-8"},
        {"quv.PAD", eucDrafts, "-", Encoding::Iso2022Jp, "quv.iso-2022-jp.PAD", "euc-jp"},
        {"quv.PAD", utf8Drafts, "-", Encoding::Utf8, "quv.PAD", nullptr},
        // 7-bit drafts and an empty pad fit any encoding.
        {"quv.PAD", "GO FXYZ\r\n/POST\r\n", "-", Encoding::EucJp, "quv.PAD", nullptr},
        {"quv.PAD", "", "-", Encoding::Utf8, "quv.PAD", nullptr},
        // The named pad of an earlier run takes more; one that does not fit in turn stops the run.
        {"quv.PAD", sjisDrafts, utf8Drafts, Encoding::Utf8, "quv.utf-8.PAD", "sjis"},
        {"quv.PAD", sjisDrafts, eucDrafts, Encoding::Utf8, nullptr, "sjis"},
        // The encoding goes before the extension of the file part, or after a file part with none.
        {"a.d/drafts", sjisDrafts, "-", Encoding::EucJp, "a.d/drafts.euc-jp", "sjis"},
    };
    const char* mail = "MNO12345";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pad) + " in " + EncodingName(c.log));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/a.d");
        std::string pad = Path(c.pad);
        std::string named =
            c.heldIn != nullptr ? Path(c.written ? c.written : "quv.utf-8.PAD") : "";
        WriteFile(pad, c.held);
        if (c.heldNamed != "-") WriteFile(named, c.heldNamed);
        Set(TheSettings.PadFile, pad);
        Set(TheSettings.QuotePrefix, ">");
        Set(TheSettings.MailTemplate, "MAIL\\nWRITE $i\\n");
        Set(TheSettings.MailClosing, Sjis("では、また。\\n"));
        std::vector<TestEntry> log{
            {EntryKind::None, ""},
            {EntryKind::MailMessage,
             Encoded(c.log, Sjis(std::string(" 1  Saburo            ") + mail +
                                 " 96/02/01 10:00\r\n"
                                 "    題名：打ち合わせ\r\n本文です\r\n"))},
            {EntryKind::EndOfLog, ""}};
        testMap.Build(log);
        SetLogEncoding(map, c.log);
        ChangeReplyMark(map, 1, MarkOp::Set);

        testing::internal::CaptureStdout();
        int status = WritePads(map);
        std::string leaving = testing::internal::GetCapturedStdout();

        std::string told = c.heldIn == nullptr
                               ? ""
                               : pad + Sjis(" には ") + c.heldIn + Sjis(" の下書きがあるので、") +
                                     EncodingName(c.log) + Sjis(" の下書きは ") + named +
                                     Sjis(" に書きます") + "\n";
        EXPECT_EQ(leaving.substr(0, told.size()), told);
        if (c.written == nullptr) {
            EXPECT_EQ(status, -1);
            EXPECT_NE(leaving.find("PAD file \"" + named + "\" can not open."), std::string::npos)
                << leaving;
            EXPECT_EQ(ReadFile(named), c.heldNamed);
            EXPECT_TRUE(IsPendingReply(map, 1));
        } else {
            EXPECT_EQ(status, 0);
            std::string written = ReadFile(Path(c.written));
            std::string before = c.written == std::string(c.pad) ? c.held : c.heldNamed;
            if (before == "-") before = "";
            if (!before.empty() && before.back() == '\x1A') before.pop_back();
            ASSERT_EQ(written.substr(0, before.size()), before);
            EXPECT_EQ(
                Decoded(c.log, written.substr(before.size())),
                Sjis("MAIL\r\nWRITE MNO12345\r\n> 1  Saburo            MNO12345 96/02/01 "
                     "10:00\r\n>    題名：打ち合わせ\r\n>本文です\r\nでは、また。\r\n/POST\r\n"));
        }
        // The pad the drafts do not fit is left as it was, its end-of-file byte and all.
        if (c.written == nullptr || c.written != std::string(c.pad)) {
            EXPECT_EQ(ReadFile(pad), c.held);
        }
    }
}

// A pad that does not fit is told once, however often the drafts come back to it.
TEST_F(EncodedPadsTest, TheLeavingLineTellsOfAPadOnce) {
    std::filesystem::create_directories(Path("pads"));
    Set(TheSettings.PadDirectory, Path("pads"));
    TheSettings.PadNaming = 1;
    Set(TheSettings.QuotePrefix, ">");
    WriteFile(Path("pads/FA.M01"), Sjis("以前の下書き\r\n"));
    std::vector<TestEntry> log{{EntryKind::None, ""}};
    for (const char* forum : {"FA", "FB", "FA"}) {
        std::string name = forum;
        log.push_back({EntryKind::ServiceMove, "FORUM>GO " + name + "\r\n"});
        log.push_back({EntryKind::RoomHeader, "- " + name + " MES( 1):Room      96/02/01 -\r\n"});
        log.push_back({EntryKind::ForumMessage,
                       Encoded(Encoding::Utf8, "001/005   ABC12345  Taro              s\r\n" +
                                                   Sjis("本文") + "\r\n")});
    }
    log.push_back({EntryKind::EndOfLog, ""});
    testMap.Build(log);
    SetLogEncoding(map, Encoding::Utf8);
    for (int32_t i : {3, 6, 9}) ChangeReplyMark(map, i, MarkOp::Set);
    testing::internal::CaptureStdout();
    EXPECT_EQ(WritePads(map), 0);
    std::string leaving = testing::internal::GetCapturedStdout();
    const std::string told = Path("pads/FA.M01") + Sjis(" には ");
    EXPECT_EQ(leaving.find(told), 0u) << leaving;
    EXPECT_EQ(leaving.find(told, 1), std::string::npos) << leaving;
    EXPECT_EQ(ReadFile(Path("pads/FA.M01")), Sjis("以前の下書き\r\n"));
    std::string drafts = ReadFile(Path("pads/FA.utf-8.M01"));
    const std::string quote = ">" + Encoded(Encoding::Utf8, Sjis("本文")) + "\r\n";
    EXPECT_NE(drafts.find(quote), drafts.rfind(quote)) << "both drafts of FA: " << drafts;
    EXPECT_FALSE(Exists(Path("pads/FB.utf-8.M01")));
}

}  // namespace

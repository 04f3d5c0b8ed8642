// Shared scaffolding of the reply pad tests: a scratch directory that plays
// the program's own directory, a log map over a small log, and a fresh draft
// context for every test.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/classifier.h"
#include "logstore/entry_kind.h"
#include "platform/paths.h"
#include "logstore/log_map.h"
#include "pad/draft_context.h"
#include "platform/clock.h"
#include "settings/settings.h"
#include "support/sjis.h"
#include "support/test_files.h"
#include "support/test_map.h"

using test_files::ReadFile;
using test_files::TestEntry;
using test_files::TestMap;
using test_files::WriteFile;

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Copies a text setting into its field.
template <size_t N>
void Set(char (&field)[N], const std::string& value) {
    ASSERT_LT(value.size(), N);
    strcpy(field, value.c_str());
}

// Every test starts in an empty scratch directory that holds the program
// (ProgramPath), with default settings, an empty draft context, no room and
// the clock at 13:05 on 1 February 1996.
class PadTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quv_pad_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        strcpy(ProgramPath, (dir + "/quv").c_str());
        ResetSettings();
        draft = {};
        Rooms = {};
        static const ClockTime fixed{1996, 2, 1, 13, 5, 0};
        FixClock(&fixed);
    }
    void TearDown() override {
        if (draft.pad) fclose(draft.pad);
        if (draft.templates) fclose(draft.templates);
        draft = {};
        FixClock(nullptr);
        std::filesystem::remove_all(dir);
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // Writes the settings file's template part (after 18 positional lines)
    // and opens it as the template stream.
    void UseSections(const std::string& sections) {
        WriteFile(Path("quv.CFG"), std::string(18, '\n') + sections);
        draft.templates = fopen(Path("quv.CFG").c_str(), "rb");
        ASSERT_NE(draft.templates, nullptr);
    }

    // One entry of a test log: its kind and its lines (each ends in CR LF
    // unless it carries its own line end).
    struct Entry {
        uint16_t kind;                   ///< the entry's kind
        std::vector<std::string> lines;  ///< its text, line by line
    };

    // Builds the log (entry 0 is the first in the list) and its map, ending
    // with an EndOfLog boundary.
    void BuildLog(const std::vector<Entry>& entries) {
        std::vector<TestEntry> log;
        for (const Entry& entry : entries) {
            std::string text;
            for (const std::string& line : entry.lines) {
                bool ended = !line.empty() && (line.back() == '\n' || line.back() == '\r');
                text += ended ? line : line + "\r\n";
            }
            log.push_back({entry.kind, text});
        }
        log.push_back({EntryKind::EndOfLog, ""});
        testMap.Build(log);
    }

    // The map of the fixture session: a login, two forums (three room
    // headers, four messages), a HomeParty, a mail and two bulletin board
    // messages. Entry numbers are given in the comments.
    void LoadSession() {
        static const struct {
            int line;       ///< the line the entry begins with
            uint16_t kind;  ///< its kind
        } starts[] = {
            {1, EntryKind::Login},              // 1
            {2, EntryKind::ServiceMove},        // 2 GO FXYZ
            {3, EntryKind::RoomHeader},         // 3 FXYZ room 3
            {5, EntryKind::ForumMessage},       // 4 Taro
            {9, EntryKind::ForumMessage},       // 5 Hanako
            {12, EntryKind::RoomHeader},        // 6 FXYZ room 3 again
            {13, EntryKind::ForumMessage},      // 7 Taro
            {15, EntryKind::ServiceMove},       // 8 GO FABC
            {16, EntryKind::RoomHeader},        // 9 FABC room 12
            {17, EntryKind::ForumMessage},      // 10 Jiro, long form
            {19, EntryKind::HomeParty},         // 11 move to JKL12345
            {21, EntryKind::HomePartyMessage},  // 12
            {23, EntryKind::Mail},              // 13
            {24, EntryKind::MailMessage},       // 14 from MNO12345
            {27, EntryKind::BulletinBoard},     // 15
            {28, EntryKind::BulletinMessage},   // 16
            {29, EntryKind::BulletinMessage},   // 17
            {30, EntryKind::Logout},            // 18
        };
        std::string text = ReadFile(std::string(QUV_FIXTURES) + "/pad/session.log");
        std::vector<size_t> lineStarts{0};
        for (size_t k = 0; k < text.size(); ++k)
            if (text[k] == '\n') lineStarts.push_back(k + 1);
        std::vector<TestEntry> log{{EntryKind::None, ""}};
        size_t from = 0;
        for (const auto& start : starts) {
            log.back().text = text.substr(from, lineStarts[start.line] - from);
            from = lineStarts[start.line];
            log.push_back({start.kind, ""});
        }
        log.back().text = text.substr(from);
        log.push_back({EntryKind::EndOfLog, ""});
        testMap.Build(log);
    }

    // Header templates that name themselves, and sections for the session.
    void UseMarkerTemplates() {
        Settings& s = TheSettings;
        Set(s.AreaTemplate, "<area $F>\\n");
        Set(s.RoomTemplate, "<room $n>\\n");
        Set(s.PatioTemplate, "<patio $F>\\n");
        Set(s.HomePartyTemplate, "<hp $F $I>\\n");
        Set(s.MailTemplate, "<mail $i $s>\\n");
        Set(s.MessageTemplate, "<msg $C $h $i $s>\\n");
        Set(s.PatioMessageTemplate, "<pmsg $C>\\n");
        Set(s.HomePartyMessageTemplate, "<hpmsg $C $h>\\n");
        Set(s.ShortTemplate, "<short>\\n");
        Set(s.MailClosing, "mail closing\\n");
        Set(s.MessageClosing, "message closing\\n");
        UseSections(
            "[FXYZ:03]\nopen $F room $n\\n\nshort FXYZ\\n\nfull FXYZ\\n\n\n"
            "[FORUM]\nforum open $F\\n\nforum short\\n\n\n"
            "[HP]\nhp open $F\\n\nhp short\\n\nhp full\\n\n\n"
            "[MAIL:*]\nmail open $i\\n\nmail short\\n\n");
        WriteFile(Path("quv.HP"), "JKL12345,Hometown\n");
        WriteFile(Path("quv.PTO"), "QRS12345,PTOWN\n");
    }

    DraftContext draft{};       ///< the draft context the operations under test share
    TestMap testMap{0};         ///< the log and its map
    LogMap& map = testMap.map;  ///< the map under test
    std::string dir;
};

// A memory stream standing in for a pad; text() gives what was written.
struct MemoryPad {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    std::string text() {
        fflush(stream);
        return std::string(buffer, size);
    }
    ~MemoryPad() {
        fclose(stream);
        free(buffer);
    }
};

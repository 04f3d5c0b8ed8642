// A small log built in the test: entries of text, written to a temporary file,
// and the log map that divides it, as the analysis would have left them.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/entry_kind.h"
#include "browser/screen.h"
#include "fake/fake_terminal.h"
#include "logstore/log_map.h"
#include "settings/key_map.h"
#include "settings/settings.h"

/// One entry of a fixture log: its kind and its text (lines with their line ends).
struct FixtureEntry {
    uint16_t kind;     ///< EntryKind; entry 0 must be None
    std::string text;  ///< the entry's bytes in the log
};

/// A log file and its map; the file goes away with the fixture.
struct FixtureLog {
    std::vector<uint32_t> ends;   ///< the map's end positions
    std::vector<uint32_t> words;  ///< the map's kind and flag words
    LogMap map{};                 ///< the map over the file

    explicit FixtureLog(const std::vector<FixtureEntry>& entries) {
        map.log = tmpfile();
        uint32_t position = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            fwrite(entries[i].text.data(), 1, entries[i].text.size(), map.log);
            position += static_cast<uint32_t>(entries[i].text.size());
            if (i + 1 < entries.size()) {
                ends.push_back(position);
                words.push_back(entries[i + 1].kind);
            }
        }
        fflush(map.log);
        ends.push_back(0);  // keeps the arrays non-empty for a map of count 0
        words.push_back(0);
        map.count = static_cast<uint16_t>(entries.size() - 1);
        map.capacity = static_cast<uint16_t>(ends.size());
        map.ends = ends.data();
        map.words = words.data();
    }
    FixtureLog(const FixtureLog&) = delete;
    FixtureLog& operator=(const FixtureLog&) = delete;
    ~FixtureLog() { fclose(map.log); }

    /// The flag bits of entry e.
    uint32_t Flags(int e) const { return words[static_cast<size_t>(e)] & ~KindMask; }
};

/// Lines joined with CR LF, each ended by one.
inline std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

/// Scripts the key of `command` `times` times.
inline void Keys(uint8_t command, int times) {
    for (int i = 0; i < times; ++i) FakeKeys({command});
}

/// A fresh terminal, the default settings and a key map in which key n gives
/// command n in both views, so scripts can be written as command codes.
inline void ResetBrowser(int rows = 25) {
    FakeReset(rows);
    ResetScreenTables();
    ResetSettings();
    TheKeyMap = {};
    for (int view = 0; view < 2; ++view)
        for (uint8_t command : {CmdUp, CmdDown, CmdPageUp, CmdPageDown, CmdNextEntry, CmdPrevEntry,
                                CmdReplyMark, CmdBangMark, CmdAtMark, CmdClearMarks, CmdClearWritten,
                                CmdOpen, CmdOutline, CmdLeave, uint8_t{0x7E}, CmdFirst, CmdLast,
                                CmdNextUnread, CmdNextMarked, CmdPrevMarked, CmdSearchForward,
                                CmdSearchBackward, CmdSearchAgain, CmdSearchReverse,
                                CmdFollowComment, CmdBack, CmdReload, CmdNextReply})
            AddKeyPair(view, command, command);
}

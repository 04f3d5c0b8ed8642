// What the browser tests share: the test log map (tests/support), lines with
// CR LF, scripted command keys, and a fresh terminal, settings and key map.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "logstore/entry_kind.h"
#include "browser/screen.h"
#include "browser/status_row.h"
#include "fake/fake_terminal.h"
#include "logstore/log_map.h"
#include "settings/key_map.h"
#include "settings/settings.h"
#include "support/test_map.h"

using test_files::TestEntry;
using test_files::TestMap;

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
    ResetStatusRow();
    ResetScreenTables();
    ResetSettings();
    TheKeyMap = {};
    for (int view = 0; view < 2; ++view)
        // clang-format off
        for (uint8_t command : {CmdUp, CmdDown, CmdPageUp, CmdPageDown, CmdNextEntry, CmdPrevEntry,
                                CmdReplyMark, CmdBangMark, CmdAtMark, CmdClearMarks, CmdClearWritten,
                                CmdOpen, CmdOutline, CmdLeave, uint8_t{0x7E}, CmdFirst, CmdLast,
                                CmdNextUnread, CmdNextMarked, CmdPrevMarked, CmdSearchForward,
                                CmdSearchBackward, CmdSearchAgain, CmdSearchReverse,
                                CmdFollowComment, CmdBack, CmdReload, CmdNextReply})
            // clang-format on
            AddKeyPair(view, command, command);
}

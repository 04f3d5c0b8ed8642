// What the browser tests share: the test log map (tests/support), lines with
// CR LF, scripted command keys, a fresh terminal, settings and key map, and a
// run of the browser that begins in the contents view.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "browser/browser.h"
#include "browser/commands.h"
#include "browser/contents_view.h"
#include "browser/screen.h"
#include "fake/fake_terminal.h"
#include "logstore/entry_kind.h"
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
/// command n in both views for every command of the table, so scripts can be
/// written as command codes; key 0x7E gives a code that is no command.
inline void ResetBrowser(int rows = 25) {
    FakeReset(rows);
    ResetScreenTables();
    ResetSettings();
    TheKeyMap = {};
    CommandTable table = Commands();
    for (int view = 0; view < 2; ++view) {
        for (int k = 0; k < table.count; ++k)
            AddKeyPair(view, table.rows[k].code, table.rows[k].code);
        AddKeyPair(view, 0x7E, 0x7E);
    }
}

/// The browser from entry e in the contents view, until that view is left:
/// the entry shown then.
inline int32_t RunContentsView(LogMap& map, int32_t e) { return RunBrowser(map, ContentsAt(e, 0)); }

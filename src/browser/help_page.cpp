// The help page; see help_page.h.
//
// The page has a heading row, the pairs in two columns of 40 cells (the key's
// name in 10 cells, then the command's words) and a last row that says what a
// key does now. Of two pairs for one key only the first counts, so a later
// one is not listed: the page shows what the keys do, not what the file says.
// A window of 25 rows holds every pair a section can have.
#include "browser/help_page.h"

#include <cstdio>
#include <cstring>

#include "browser/screen.h"
#include "browser/texts.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace {

/// The columns of a pair on the page.
constexpr int PairColumns = 40;
/// The cells of a key's name in front of its command.
constexpr int KeyNameCells = 10;

/// One command's words in each view.
struct CommandText {
    uint8_t command;       ///< the code
    const char* title;     ///< in the title list
    const char* contents;  ///< in the contents view
};

constexpr CommandText Commands[] = {
    {CmdUp, BarUpWords, LineBackWords},
    {CmdDown, BarDownWords, LineOnWords},
    {CmdPageUp, PageBackWords, PageBackWords},
    {CmdPageDown, PageOnWords, PageOnWords},
    {CmdNextEntry, NothingWords, NextEntryWords},
    {CmdPrevEntry, NothingWords, PrevEntryWords},
    {CmdFirst, FirstEntryWords, FirstPageWords},
    {CmdLast, LastEntryWords, LastPageWords},
    {CmdNextUnread, NextUnreadWords, NextUnreadWords},
    {CmdNextMarked, NextMarkedWords, NextMarkedWords},
    {CmdPrevMarked, PrevMarkedWords, PrevMarkedWords},
    {CmdReplyMark, ReplyMarkWords, ReplyMarkWords},
    {CmdBangMark, BangMarkWords, BangMarkWords},
    {CmdAtMark, AtMarkWords, AtMarkWords},
    {CmdClearMarks, ClearMarksWords, ClearMarksWords},
    {CmdClearWritten, ClearWrittenWords, ClearWrittenWords},
    {CmdOpen, OpenWords, BackToListWords},
    {CmdOutline, OutlineWords, NothingWords},
    {CmdSearchForward, SearchForwardWords, SearchForwardWords},
    {CmdSearchBackward, SearchBackwardWords, SearchBackwardWords},
    {CmdSearchAgain, SearchAgainWords, SearchAgainWords},
    {CmdSearchReverse, SearchReverseWords, SearchReverseWords},
    {CmdFollowComment, FollowCommentWords, FollowCommentWords},
    {CmdBack, BackWords, BackWords},
    {CmdReload, ReloadWords, ReloadWords},
    {CmdNextReply, NextReplyWords, NextReplyWords},
    {CmdHelp, HelpWords, HelpWords},
    {CmdRedraw, RedrawWords, RedrawWords},
    {CmdSuspend, SuspendWords, SuspendWords},
    {CmdStatusRow, StatusRowWords, StatusRowWords},
    {CmdLeave, LeaveWords, BackToListWords},
};

struct KeyText {
    KeyCode key;       ///< the key
    const char* name;  ///< its name
};

using namespace PcKey;

// clang-format off
constexpr KeyText NamedKeys[] = {
    {CursorUp, UpKeyName}, {CursorDown, DownKeyName}, {CursorLeft, LeftKeyName},
    {CursorRight, RightKeyName}, {PageUp, "PgUp"}, {PageDown, "PgDn"}, {Home, "Home"},
    {End, "End"}, {Insert, "Ins"}, {Delete, "Del"}, {Backspace, "Backspace"}, {Tab, "Tab"},
    {Enter, "Enter"}, {Escape, "Esc"}, {Space, "Space"},
};
// clang-format on

/// The pairs the page lists: the first pair of each key, in file order.
struct HelpList {
    int count;                   ///< pairs listed
    KeyPair pairs[MaxKeyPairs];  ///< the pairs
};

HelpList Listed(int view) {
    const KeyView& section = TheKeyMap.views[view];
    HelpList list{};
    for (int k = 0; k < section.count; ++k) {
        bool shadowed = false;
        for (int j = 0; j < k; ++j)
            shadowed = shadowed || section.pairs[j].key == section.pairs[k].key;
        if (!shadowed) list.pairs[list.count++] = section.pairs[k];
    }
    return list;
}

// Appends `text` to `row` (81 bytes) and pads it with blanks to `column`.
void PadTo(char* row, const char* text, int column) {
    size_t used = strlen(row);
    snprintf(row + used, 81 - used, "%s", text);
    used = strlen(row);
    while (used < static_cast<size_t>(column) && used < 80) row[used++] = ' ';
    row[used] = '\0';
}

void ComposePair(char* row, int half, const KeyPair& pair, int view) {
    char name[16];
    NameKey(pair.key, name);
    PadTo(row, "", half * PairColumns);
    PadTo(row, name, half * PairColumns + KeyNameCells);
    PadTo(row, CommandWords(view, pair.command), 0);
}

void DrawPage(int view, const HelpList& list, int page, int pages) {
    int perPage = HelpPairsPerPage(TheScreen.windowRows);
    int pairRows = perPage / 2;
    int first = page * perPage;
    WriteRow(0, view == TitleSection ? TitleHelpHeading : ContentsHelpHeading);
    for (int r = 0; r < pairRows; ++r) {
        char row[81] = "";
        for (int half = 0; half < 2; ++half) {
            int k = first + half * pairRows + r;
            if (k < list.count && k < first + perPage) ComposePair(row, half, list.pairs[k], view);
        }
        WriteRow(1 + r, row);
    }
    char last[81];
    const char* hint = page + 1 < pages ? HelpMoreText : HelpCloseText;
    if (pages > 1)
        snprintf(last, sizeof last, "%s (%d/%d)", hint, page + 1, pages);
    else
        snprintf(last, sizeof last, "%s", hint);
    WriteRow(TheScreen.rows - 1, last);
    RefreshRows(0, TheScreen.rows);
}

}  // namespace

void NameKey(KeyCode key, char* name) {
    for (const KeyText& known : NamedKeys)
        if (known.key == key) {
            snprintf(name, 16, "%s", known.name);
            return;
        }
    if (key >= F1 && key <= F10)
        snprintf(name, 16, "F%d", key - F1 + 1);
    else if (key >= 0x01 && key <= 0x1F)
        snprintf(name, 16, "Ctrl-%c", static_cast<char>('@' + key));
    else if (key > 0x20 && key < 0x7F)
        snprintf(name, 16, "%c", static_cast<char>(key));
    else
        snprintf(name, 16, "%X", key);  // a code no keyboard sends: as the file gives it
}

const char* CommandWords(int view, uint8_t command) {
    for (const CommandText& text : Commands)
        if (text.command == command) return view == TitleSection ? text.title : text.contents;
    return NothingWords;
}

int HelpPairsPerPage(int windowRows) {
    int pairRows = windowRows - 2;  // the heading row and the last row
    return 2 * (pairRows < 1 ? 1 : pairRows);
}

void ShowHelp(int view) {
    HelpList list = Listed(view);
    int page = 0;
    for (;;) {
        // The page uses the whole window, the status row's place too.
        TheScreen.rows = TheScreen.windowRows;
        int perPage = HelpPairsPerPage(TheScreen.windowRows);
        int pages = list.count > 0 ? (list.count + perPage - 1) / perPage : 1;
        if (page >= pages) page = pages - 1;
        if (TheScreen.windowColumns < ScreenColumns) {
            ShowNotice(NarrowWindowText);
        } else {
            BlankScreen();
            DrawPage(view, list, page, pages);
        }
        uint16_t key = ReadKey();
        if (LeaveRequested()) return;
        if (key == 0) {
            TakeWindowChange();  // the page is drawn again at the new size
            continue;
        }
        if (TheScreen.windowColumns < ScreenColumns) continue;  // no key acts on an unseen page
        if (++page >= pages) return;
    }
}

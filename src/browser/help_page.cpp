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

#include "browser/commands.h"
#include "browser/screen.h"
#include "browser/texts.h"
#include "browser/views.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace {

/// The columns of a pair on the page.
constexpr int PairColumns = 40;
/// The cells of a key's name in front of its command.
constexpr int KeyNameCells = 10;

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

// What `code` does in the view shown: in a run of a shelf, leaving the
// title list goes back to the shelf.
const char* WordsInRun(const Browser& b, uint8_t code) {
    if (code == CmdLeave && b.view == ViewId::List && b.root == ViewId::Shelf)
        return BackToShelfWords;
    return CommandWords(b.view, code);
}

void ComposePair(char* row, int half, const KeyPair& pair, const Browser& b) {
    char name[16];
    NameKey(pair.key, name);
    PadTo(row, "", half * PairColumns);
    PadTo(row, name, half * PairColumns + KeyNameCells);
    PadTo(row, WordsInRun(b, pair.command), 0);
}

void DrawPage(const Browser& b, const HelpList& list, int page, int pages) {
    int perPage = HelpPairsPerPage(TheScreen.windowRows);
    int pairRows = perPage / 2;
    int first = page * perPage;
    WriteRow(0, Peer(b).helpHeading);
    for (int r = 0; r < pairRows; ++r) {
        char row[81] = "";
        for (int half = 0; half < 2; ++half) {
            int k = first + half * pairRows + r;
            if (k < list.count && k < first + perPage) ComposePair(row, half, list.pairs[k], b);
        }
        WriteRow(1 + r, row);
    }
    char last[81];
    const char* hint = page + 1 < pages ? HelpMoreText : HelpCloseText;
    if (pages > 1)
        snprintf(last, sizeof last, "%s (%d/%d)", hint, page + 1, pages);
    else
        snprintf(last, sizeof last, "%s", hint);
    WriteRow(TheViewScreen.rows - 1, last);
    RefreshRows(0, TheViewScreen.rows);
}

int PagesOf(const HelpList& list) {
    int perPage = HelpPairsPerPage(TheScreen.windowRows);
    return list.count > 0 ? (list.count + perPage - 1) / perPage : 1;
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

int HelpPairsPerPage(int windowRows) {
    int pairRows = windowRows - 2;  // the heading row and the last row
    return 2 * (pairRows < 1 ? 1 : pairRows);
}

void DrawHelpPage(Browser& b) {
    HelpList list = Listed(Peer(b).section);
    int pages = PagesOf(list);
    if (b.help.page >= pages) b.help.page = pages - 1;
    SetViewRows(TheScreen.windowRows);
    BlankScreen();
    DrawPage(b, list, b.help.page, pages);
}

bool TurnHelpPage(Browser& b) {
    if (++b.help.page >= PagesOf(Listed(Peer(b).section))) return false;
    DrawHelpPage(b);
    return true;
}

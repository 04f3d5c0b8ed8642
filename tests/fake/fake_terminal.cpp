// The fake terminal; see fake_terminal.h.
#include "fake/fake_terminal.h"

#include "platform/screen_image.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

// Plays a scripted keyboard and records a display, so that tests can drive code written for the
// terminal functions. The Fake* functions fill the script and query the outcome. Drawing calls log
// an event and carry cells from TheScreen into a second image, while ReadKey walks the script and
// snapshots that image at its waits. Everything meets in Fake and TheScreen, so FakeReset comes
// first in a test, then the script, then the code under test.
FakeTerminal Fake;

namespace {

// A cell takes two bytes, the character and then its attribute, so column 3 of a row has its
// character at byte 6 and its attribute at byte 7.
std::string RowText(const uint8_t* image, int row) {
    std::string text;
    for (int c = 0; c < ScreenColumns; ++c)
        text += static_cast<char>(image[row * RowBytes + 2 * c]);
    return text;
}

}  // namespace

void FakeReset(int rows) {
    Fake.keys.clear();
    Fake.typed.clear();
    Fake.arrivals.clear();
    Fake.nextKey = 0;
    Fake.typedAhead = false;
    Fake.leaveRequested = false;
    // SIZE_MAX is an index no script reaches, so no leave is requested until a test sets one.
    Fake.leaveAtKey = SIZE_MAX;
    Fake.readsAfterLeave = 0;
    Fake.events.clear();
    Fake.fullScreen = false;
    Fake.cursorHidden = false;
    Fake.beeps = 0;
    Fake.signalsHeld = false;
    Fake.sizes.clear();
    Fake.windowChanged = false;
    Fake.notice.clear();
    Fake.seen.clear();
    Fake.keyPrompt.clear();
    Fake.clipboard.clear();
    Fake.clipboardCopies = 0;
    TheScreen.windowRows = static_cast<int16_t>(rows);
    TheScreen.windowColumns = ScreenColumns;
    // Rows beyond the window are blanked too, so a later FakeResize to a taller window uncovers no
    // text of an earlier test.
    for (int r = 0; r < MaxScreenRows; ++r) {
        BlankImageRow(TheScreen.image, r);
        BlankImageRow(Fake.display, r);
    }
}

void FakeKeys(std::initializer_list<uint16_t> keys) {
    for (uint16_t key : keys) FakeKeyArriving(key, SIZE_MAX);
}

// Keys, typed, arrivals and sizes are parallel vectors read by one index, so each scripted key
// must add to all four. With SIZE_MAX for afterEvents, KeyWaiting reports the key only when
// typedAhead is set.
void FakeKeyArriving(uint16_t key, size_t afterEvents) {
    Fake.keys.push_back(key);
    Fake.typed.emplace_back();
    Fake.arrivals.push_back(afterEvents);
    Fake.sizes.push_back({0, 0});
}

void FakeResize(int rows, int columns) {
    FakeKeyArriving(0, SIZE_MAX);
    Fake.sizes.back() = {rows, columns};
}

void FakeType(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
        // Continuation bytes have the form 10xxxxxx, so a character runs up to the next byte that
        // is not one: E3 82 AC becomes a single key 0xE3 whose typed text is all three bytes.
        size_t n = 1;
        while (i + n < utf8.size() && (static_cast<uint8_t>(utf8[i + n]) & 0xC0) == 0x80) ++n;
        // As a key, a character reads as its first byte, as wgetch would give it.
        FakeKeyArriving(static_cast<uint8_t>(utf8[i]), SIZE_MAX);
        Fake.typed.back() = utf8.substr(i, n);
        i += n;
    }
}

std::string FakeDisplayRow(int row) { return RowText(Fake.display, row); }

std::string FakeImageRow(int row) { return RowText(TheScreen.image, row); }

std::string FakeShownText(int row) {
    std::string text = FakeDisplayRow(row);
    // On a row of spaces the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

uint8_t FakeDisplayAttr(int row, int column) {
    return Fake.display[row * RowBytes + 2 * column + 1];
}

long FakePushedCells() {
    long cells = 0;
    for (const DisplayEvent& event : Fake.events)
        if (event.kind == DisplayEvent::Push) cells += event.count;
    return cells;
}

int OpenTerminal() { return 0; }
// Held signals and full-screen mode end through separate calls, so a test can tell whether the
// signals were released, whatever became of the screen.
bool EnterFullScreen() {
    Fake.fullScreen = true;
    Fake.signalsHeld = true;
    return true;
}
void ReleaseLeaveSignals() { Fake.signalsHeld = false; }
void LeaveFullScreen() { Fake.fullScreen = false; }
void ClearScreen() {
    Fake.events.push_back({DisplayEvent::Clear, 0, 0});
    for (int r = 0; r < MaxScreenRows; ++r) {
        BlankImageRow(Fake.display, r);
        BlankImageRow(TheScreen.image, r);
    }
}
// Copies from column 0; cells past count keep what the display showed before, so a push that is
// too short leaves stale text for a test to find.
void PushCells(int row, int count) {
    Fake.events.push_back({DisplayEvent::Push, row, count});
    memcpy(Fake.display + row * RowBytes, TheScreen.image + row * RowBytes,
           static_cast<size_t>(count) * 2);
}
// Both images shift together, so the moved rows need no push and add nothing to FakePushedCells.
void DeleteTopLine(int rows) {
    Fake.events.push_back({DisplayEvent::DeleteTop, 0, 0});
    ShiftImageUp(TheScreen.image, rows);
    ShiftImageUp(Fake.display, rows);
}
void InsertTopLine(int rows) {
    Fake.events.push_back({DisplayEvent::InsertTop, 0, 0});
    ShiftImageDown(TheScreen.image, rows);
    ShiftImageDown(Fake.display, rows);
}
void HideCursor() { Fake.cursorHidden = true; }
void RestoreCursor() { Fake.cursorHidden = false; }
void Beep() { ++Fake.beeps; }

void FlushDisplay() {}

TypedKey ReadTyped() {
    TypedKey typed{};
    size_t next = Fake.nextKey;
    uint16_t key = ReadKey();
    // Zero means a leave request, a script run dry or a window change; the caller gets neither key
    // nor text.
    if (key == 0) return typed;
    std::string text = Fake.typed[next];
    // Keys scripted by FakeKeys carry no text, so printable ASCII gets it here: 'j' becomes "j",
    // while Enter (0x0D) stays a key.
    if (text.empty() && key >= 0x20 && key < 0x7F) text = std::string(1, static_cast<char>(key));
    // The size must stay below the buffer's, since the copy takes the terminating zero along.
    if (text.empty() || text.size() >= sizeof typed.text)
        typed.key = key;
    else
        memcpy(typed.text, text.c_str(), text.size() + 1);
    return typed;
}

namespace {

void RecordSeen() {
    SeenScreen screen{{}, -1};
    for (int row = 0; row < TheScreen.windowRows; ++row) {
        screen.rows.push_back(FakeShownText(row));
        // The bar is known by the attribute of the last column; if several rows match, the lowest
        // on the screen wins.
        if (FakeDisplayAttr(row, ScreenColumns - 1) == 0xF0) screen.bar = row;
    }
    Fake.seen.push_back(screen);
}

}  // namespace

uint16_t ReadKey() {
    // Stops at leaveAtKey even on a KeyTimedOut, otherwise the index would step past it and the
    // leave would not be requested.
    while (Fake.nextKey < Fake.keys.size() && Fake.keys[Fake.nextKey] == KeyTimedOut &&
           Fake.nextKey != Fake.leaveAtKey)
        ++Fake.nextKey;
    if (Fake.nextKey == Fake.leaveAtKey) Fake.leaveRequested = true;
    // Recorded before the check for a dry script, so the final wait is kept too; reads after a
    // leave request add no screen.
    if (!Fake.leaveRequested) RecordSeen();
    if (Fake.leaveRequested) {
        // As on the real terminal, a leave request leaves the waiting keys
        // unread; a caller that keeps asking would spin for ever there.
        if (++Fake.readsAfterLeave > 100)
            throw std::logic_error("keys read on after a leave request");
        return 0;
    }
    if (Fake.nextKey >= Fake.keys.size()) {
        Fake.leaveRequested = true;  // a script that runs dry leaves, never hangs
        return 0;
    }
    // The next key stays unread until TakeWindowChange clears the flag, so a caller that ignores
    // the change gets 0 again and again.
    if (Fake.windowChanged) return 0;
    size_t next = Fake.nextKey++;
    if (Fake.keys[next] == 0) {
        // As the real terminal does, a resize only reports a change to be taken.
        TheScreen.windowRows = static_cast<int16_t>(Fake.sizes[next].first);
        TheScreen.windowColumns = static_cast<int16_t>(Fake.sizes[next].second);
        Fake.windowChanged = true;
    }
    return Fake.keys[next];
}
// Time passes only where the script says so: a KeyTimedOut in it.
uint16_t ReadKeyWithin(int) {
    // Gives back one scripted timeout per call and records no screen for it; ReadKey handles the
    // rest, a leave due at this index included.
    if (Fake.nextKey < Fake.keys.size() && Fake.keys[Fake.nextKey] == KeyTimedOut &&
        !Fake.leaveRequested && Fake.nextKey != Fake.leaveAtKey) {
        ++Fake.nextKey;
        return KeyTimedOut;
    }
    return ReadKey();
}
bool KeyWaiting() {
    if (Fake.windowChanged || Fake.nextKey >= Fake.keys.size()) return false;
    // A key scripted with afterEvents 3 is waiting once three events are logged, and stays so as
    // more are added.
    return Fake.typedAhead || Fake.events.size() >= Fake.arrivals[Fake.nextKey];
}
bool TakeWindowChange() {
    bool changed = Fake.windowChanged;
    Fake.windowChanged = false;
    return changed;
}
void RepaintDisplay() { Fake.events.push_back({DisplayEvent::Repaint, 0, 0}); }
namespace {
void (*SuspendHook)() = nullptr;
}
void SetSuspendHook(void (*beforeStop)()) { SuspendHook = beforeStop; }
void SuspendProgram() {
    // The hook runs first, so whatever it draws is logged ahead of the Suspend event.
    if (SuspendHook) SuspendHook();
    Fake.events.push_back({DisplayEvent::Suspend, 0, 0});
    Fake.windowChanged = true;
}
void ShowNotice(const char* sjis) {
    Fake.events.push_back({DisplayEvent::Notice, 0, 0});
    Fake.notice = sjis;
    // Only the display is blanked; TheScreen.image keeps its cells, which show again only once
    // they are pushed.
    for (int r = 0; r < MaxScreenRows; ++r) BlankImageRow(Fake.display, r);
}
bool LeaveRequested() { return Fake.leaveRequested; }
// Out of full-screen mode, as the real one: the key pressed is taken from the script.
void WaitForKeyPress(const char* sjis) {
    Fake.events.push_back({DisplayEvent::KeyPrompt, 0, 0});
    Fake.keyPrompt = sjis;
    if (Fake.fullScreen) throw std::logic_error("a key press waited for in full-screen mode");
    // The key itself is dropped, but the wait uses up a script entry and records a screen like
    // other reads.
    ReadKey();
}
void BeginClipboardCopy() { Fake.clipboard.clear(); }
void AddToClipboardCopy(const char* base64, size_t length) {
    Fake.clipboard.append(base64, length);
}
// Counted only here, so a copy begun but not ended leaves text in the clipboard without raising
// the count.
void EndClipboardCopy() { ++Fake.clipboardCopies; }

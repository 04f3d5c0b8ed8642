// The real terminal: ncursesw on /dev/tty.
//
// Standard output may be a file or a pipe and still carries the messages, so
// the screen is opened on /dev/tty itself. ncursesw is started only when the
// browser begins (the first EnterFullScreen), so the progress lines before it
// and the messages after it stay on the user's normal screen; start-up only
// checks the terminal and takes its size. Pushed cells go into ncursesw's
// window at once, but the terminal is brought up to date only before a key is
// read: by then the browser has finished its step, and ncursesw sends one
// update for all of it, line scrolls included (idlok lets it use the
// terminal's delete and insert line). Signals that ask the program to end
// only set a flag from the start of the browser until the main sequence has
// saved the map file: the browser leaves as it would by its own command, and
// a second signal (closing a terminal window sends SIGHUP twice) finds the
// pad writer and the save running and changes nothing, so nothing the user
// marked is lost. The key reader waits in short slices so that it notices
// the flag. A suspend signal is a
// flag too: the key reader leaves full-screen mode and stops, so the user's
// screen is back before the shell's prompt.
//
// ncursesw counts a character's cells by the locale, which gives the
// ambiguous-width characters (box drawing, Greek, circled digits) one cell.
// A terminal set to draw them two cells wide would push the rest of the row
// right. There, ncursesw is given two blank cells for such a character and
// believes they are blank; after each update the characters themselves are
// written straight to the terminal at their columns. A row that holds such
// characters on the display is told to ncursesw as damaged before it is next
// written, so nothing it believes blank is left standing, and after a scroll
// or a repaint they are written again wherever ncursesw may have redrawn the
// row. This costs bytes only on wide terminals and only for those rows.
//
// Whatever is written past ncursesw (those characters, the cursor moves and
// attributes around them, the probe, the clearing of a terminal without an
// alternate screen) goes through tputs, so the padding of a terminfo entry
// ("$<50>" in vt100's clear) is honoured or dropped as the entry says and
// never reaches the screen.
#include "platform/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/render.h"
#include "platform/screen_image.h"

namespace {

/// Milliseconds ncursesw waits after Esc for the rest of a key's sequence,
/// unless the user's ESCDELAY says otherwise.
constexpr int EscapeDelay = 25;
/// Milliseconds of one slice of the wait for a key.
constexpr int KeySlice = 100;
/// Milliseconds the width probe waits for the terminal's answer.
constexpr int ProbeWait = 100;
/// The fewest rows the title list can work with (it moves the bar between
/// the two bottom rows).
constexpr int MinimumRows = 2;
/// An ambiguous-width character in Shift-JIS (a filled square), for the probe.
constexpr char ProbeCharacter[] = "\x81\xa1";
/// A key code beyond ncursesw's own, for the probe's answer arriving late: it
/// translates to no key, so it never reaches the key map.
constexpr int ProbeAnswerKey = KEY_MAX + 1;

/// Signals whose handler only sets a flag: the leave signals, then suspend and continue.
constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT};
constexpr int HandledCount = sizeof HandledSignals / sizeof HandledSignals[0];

/// The real terminal's state between start-up and the end of the run.
struct Tty {
    FILE* out = nullptr;           ///< ncursesw's output, /dev/tty
    FILE* in = nullptr;            ///< ncursesw's input, /dev/tty
    SCREEN* curses = nullptr;      ///< set by the first EnterFullScreen that succeeds
    bool fullScreen = false;       ///< between EnterFullScreen and LeaveFullScreen
    bool displayBehind = false;    ///< the window changed since the terminal was updated
    bool windowChanged = false;    ///< a new size or a resume not yet taken by the browser
    bool alternateScreen = false;  ///< the terminal has a screen of its own for full-screen mode
    bool rawDue[MaxScreenRows];    ///< wide terminals: rows whose ambiguous characters are to be
                                   ///< written
    bool rawShown[MaxScreenRows];  ///< wide terminals: rows showing characters ncursesw knows as
                                   ///< blank
    bool handlersHeld = false;     ///< from the first EnterFullScreen to ReleaseLeaveSignals
    struct sigaction previous[HandledCount];  ///< the handlers before ours
};

Tty TheTty;
void (*SuspendHook)() = nullptr;
volatile sig_atomic_t LeaveFlag = 0;
volatile sig_atomic_t SuspendFlag = 0;
volatile sig_atomic_t ContinueFlag = 0;

void OnSignal(int signal) {
    if (signal == SIGTSTP)
        SuspendFlag = 1;
    else if (signal == SIGCONT)
        ContinueFlag = 1;
    else
        LeaveFlag = 1;
}

// SA_RESTART keeps a signal from failing the pad writer's and the save's
// calls; the wait for a key still ends at once, as poll is never restarted.
void InstallHandlers() {
    if (TheTty.handlersHeld) return;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < HandledCount; ++i)
        sigaction(HandledSignals[i], &action, &TheTty.previous[i]);
    TheTty.handlersHeld = true;
}

void RestoreHandlers() {
    for (int i = 0; i < HandledCount; ++i)
        sigaction(HandledSignals[i], &TheTty.previous[i], nullptr);
}

bool Capability(const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

// Writes bytes straight to the terminal, past ncursesw's idea of it. A
// terminal that takes no more is left to the hang-up check of the key reader.
void WriteRaw(const char* bytes, size_t length) {
    int fd = fileno(TheTty.out);
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

/// The bytes of terminal strings on their way to the terminal: tputs hands
/// them over one at a time.
struct Padded {
    char bytes[512];  ///< bytes not yet written
    size_t length;    ///< how many `bytes` holds
};

Padded ThePadded;

int PutPadded(int byte) {
    if (ThePadded.length == sizeof ThePadded.bytes) {
        WriteRaw(ThePadded.bytes, ThePadded.length);
        ThePadded.length = 0;
    }
    ThePadded.bytes[ThePadded.length++] = static_cast<char>(byte);
    return byte;
}

// A terminfo string goes through tputs, which turns its padding ("$<50>")
// into the delay or the pad bytes the entry asks for, or drops it (xon).
void WriteTerminfo(const char* string) {
    if (string == nullptr) return;
    ThePadded.length = 0;
    tputs(string, 1, PutPadded);
    WriteRaw(ThePadded.bytes, ThePadded.length);
    ThePadded.length = 0;
}

void WriteCapability(const char* name) {
    if (Capability(name)) WriteTerminfo(tigetstr(name));
}

void WriteCursorTo(int row, int column) { WriteTerminfo(tiparm(tigetstr("cup"), row, column)); }

// Writes the ambiguous-width characters of `row` at their columns.
void WriteAmbiguous(int row) {
    RenderedRow rendered;
    RenderRow(TheScreen.image + row * RowBytes, ScreenColumns, &rendered);
    bool any = false;
    for (int i = 0; i < rendered.count; ++i) {
        const RenderPiece& piece = rendered.pieces[i];
        if (!piece.ambiguous || piece.column + 2 > COLS) continue;
        WriteCursorTo(row, piece.column);
        WriteCapability((piece.attr & 0xF0) != 0 ? "rev" : "sgr0");
        WriteRaw(piece.text, strlen(piece.text));
        WriteCapability("sgr0");
        any = true;
    }
    TheTty.rawShown[row] = any;
}

// After ncursesw's update: the characters it was given as blanks. The cursor
// goes back where ncursesw believes it is, with normal text.
void WriteDueAmbiguous() {
    bool wrote = false;
    int rows = TheScreen.windowRows < LINES ? TheScreen.windowRows : LINES;
    for (int row = 0; row < rows; ++row) {
        if (!TheTty.rawDue[row]) continue;
        TheTty.rawDue[row] = false;
        WriteAmbiguous(row);
        wrote = true;
    }
    if (wrote) WriteCursorTo(getcury(curscr), getcurx(curscr));
}

void MarkAllDue() {
    for (int row = 0; row < MaxScreenRows; ++row) TheTty.rawDue[row] = TheScreen.ambiguousWide;
}

void UpdateDisplay() {
    if (!TheTty.displayBehind) return;
    wrefresh(stdscr);
    TheTty.displayBehind = false;
    if (TheScreen.ambiguousWide) WriteDueAmbiguous();
}

void LeaveAtExit() { LeaveFullScreen(); }

// The line scrolls move only the rows the views use; a resize of the
// terminal may have moved the region with the window.
void SetScrollRegion(int rows) {
    int last = (rows < LINES ? rows : LINES) - 1;
    wsetscrreg(stdscr, 0, last);
}

void SetUpWindow() {
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    idlok(stdscr, TRUE);
    scrollok(stdscr, FALSE);  // writing the bottom right cell must not scroll
    SetScrollRegion(LINES);
    wattrset(stdscr, A_NORMAL);
    curs_set(0);
}

/// The largest number of columns the screen record keeps.
constexpr int WidestWindow = 32767;

void SetWindowSize(int height, int width) {
    if (height > MaxScreenRows) height = MaxScreenRows;
    TheScreen.windowRows = static_cast<int16_t>(height < 1 ? 1 : height);
    TheScreen.windowColumns = static_cast<int16_t>(width > WidestWindow ? WidestWindow : width);
}

void TakeWindowSize() {
    SetWindowSize(LINES, COLS);
    TheTty.windowChanged = true;
}

// The column the terminal's cursor is at after the probe character, from its
// answer to the cursor position report; 0 when it gave none in time. Bytes
// before the answer are keys typed during the probe and are dropped.
int ProbeColumn() {
    int fd = fileno(TheTty.in);
    char answer[64];
    size_t length = 0;
    for (int waited = 0; waited < ProbeWait && length < sizeof answer - 1; waited += 10) {
        struct pollfd input = {fd, POLLIN, 0};
        if (poll(&input, 1, 10) <= 0) continue;
        ssize_t n = read(fd, answer + length, sizeof answer - 1 - length);
        if (n <= 0) break;
        length += static_cast<size_t>(n);
        answer[length] = '\0';
        const char* report = strstr(answer, "\x1b[");
        int row = 0;
        int column = 0;
        char end = 0;
        if (report && sscanf(report, "\x1b[%d;%d%c", &row, &column, &end) == 3 && end == 'R')
            return column;
    }
    return 0;
}

// How wide the terminal draws an ambiguous-width character: QUV_AMBIGUOUS
// when set, else the probe on the second row (a report from the first row
// would read like a function key with Shift).
bool AmbiguousDrawnWide() {
    const char* forced = getenv("QUV_AMBIGUOUS");
    if (forced && strcmp(forced, "wide") == 0) return true;
    if (forced && strcmp(forced, "narrow") == 0) return false;
    if (!Capability("cup") || !Capability("u7")) return false;
    uint8_t row[RowBytes];
    BlankImageRow(row, 0);
    row[0] = static_cast<uint8_t>(ProbeCharacter[0]);
    row[2] = static_cast<uint8_t>(ProbeCharacter[1]);
    RenderedRow rendered;
    RenderRow(row, 2, &rendered);
    if (rendered.count != 2) return false;  // the locale itself gives it two cells
    WriteCursorTo(1, 0);
    WriteRaw(rendered.pieces[0].text, strlen(rendered.pieces[0].text));
    WriteCapability("u7");
    return ProbeColumn() == 3;
}

// Starts ncursesw on /dev/tty; false (with a message) when it cannot.
bool StartCurses() {
    TheTty.out = fopen("/dev/tty", "w");
    TheTty.in = fopen("/dev/tty", "r");
    int error = TheTty.out && TheTty.in ? 0 : errno;
    if (TheTty.out && TheTty.in) TheTty.curses = newterm(nullptr, TheTty.out, TheTty.in);
    if (!TheTty.curses) {
        if (TheTty.out) fclose(TheTty.out);
        if (TheTty.in) fclose(TheTty.in);
        TheTty.out = TheTty.in = nullptr;
        if (error != 0)
            ReportFailureBecause("the terminal cannot be set up for full-screen mode", error);
        else
            ReportFailure("the terminal cannot be set up for full-screen mode");
        return false;
    }
    atexit(LeaveAtExit);
    const char* userDelay = getenv("ESCDELAY");
    if (!userDelay || *userDelay == '\0') set_escdelay(EscapeDelay);
    TheTty.alternateScreen = Capability("smcup");
    define_key("\x1b[2;2R", ProbeAnswerKey);
    define_key("\x1b[2;3R", ProbeAnswerKey);
    SetUpWindow();
    TheScreen.ambiguousWide = AmbiguousDrawnWide();
    return true;
}

void ScrollWindow(int by, int rows) {
    SetScrollRegion(rows);
    scrollok(stdscr, TRUE);
    wscrl(stdscr, by);
    scrollok(stdscr, FALSE);
    TheTty.displayBehind = true;
    if (!TheScreen.ambiguousWide) return;
    // The rows move with the display; ncursesw may also have redrawn some.
    bool* shown = TheTty.rawShown;
    if (by > 0) {
        memmove(shown, shown + 1, static_cast<size_t>(rows - 1));
        shown[rows - 1] = false;
    } else {
        memmove(shown + 1, shown, static_cast<size_t>(rows - 1));
        shown[0] = false;
    }
    for (int row = 0; row < rows; ++row) TheTty.rawDue[row] = TheTty.rawDue[row] || shown[row];
}

attr_t AttributeFor(uint8_t attr) { return (attr & 0xF0) != 0 ? A_REVERSE : A_NORMAL; }

// The next key ncursesw holds or can read without waiting; ERR when none.
int PollKey() {
    nodelay(stdscr, TRUE);
    int key = wgetch(stdscr);
    nodelay(stdscr, FALSE);
    if (key == KEY_RESIZE) TakeWindowSize();
    return key;
}

// UTF-8 bytes of a character: glibc's wchar_t is the code point, whatever the locale.
void EncodeUtf8(uint32_t code, char (&text)[sizeof TypedKey::text]) {
    int n = 0;
    if (code < 0x80) {
        text[n++] = static_cast<char>(code);
    } else if (code < 0x800) {
        text[n++] = static_cast<char>(0xC0 | (code >> 6));
        text[n++] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text[n++] = static_cast<char>(0xE0 | (code >> 12));
        text[n++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text[n++] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        text[n++] = static_cast<char>(0xF0 | (code >> 18));
        text[n++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text[n++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text[n++] = static_cast<char>(0x80 | (code & 0x3F));
    }
    text[n] = '\0';
}

// The next keystroke as a character or a key, without waiting; false when none.
bool PollTyped(TypedKey* typed) {
    nodelay(stdscr, TRUE);
    wint_t wide = 0;
    int got = wget_wch(stdscr, &wide);
    nodelay(stdscr, FALSE);
    if (got == ERR) return false;
    typed->key = 0;
    typed->text[0] = '\0';
    if (got == KEY_CODE_YES) {
        if (wide == KEY_RESIZE) TakeWindowSize();
        typed->key = TranslateKey(static_cast<int>(wide));
    } else if (wide < 0x20 || wide == 0x7F) {
        typed->key = TranslateKey(static_cast<int>(wide));
    } else {
        EncodeUtf8(static_cast<uint32_t>(wide), typed->text);
    }
    return true;
}

// Waits up to `milliseconds` (at most one slice) for input on the terminal;
// a terminal that has gone away (hung up) asks to leave, as SIGHUP would.
void WaitForInput(int milliseconds = KeySlice) {
    struct pollfd input = {fileno(TheTty.in), POLLIN, 0};
    int wait = milliseconds < KeySlice ? milliseconds : KeySlice;
    if (poll(&input, 1, wait) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        LeaveFlag = 1;
}

// Size of the terminal on `fd`, from the kernel or else from terminfo.
void TerminalSize(int fd, int* height, int* width) {
    struct winsize size;
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        *height = size.ws_row;
        *width = size.ws_col;
        return;
    }
    *height = tigetnum("lines");
    *width = tigetnum("cols");
}

// Out of full-screen mode. A terminal without a screen of its own for it
// would keep the list standing under the shell's prompt: it is cleared.
void EndCurses() {
    endwin();
    if (!TheTty.alternateScreen) {
        WriteCapability("clear");
        fflush(TheTty.out);
    }
}

// Back in full-screen mode after a stop: the shell may have drawn on the
// screen and the window may have a new size.
void ResumeCurses() {
    int height = 0;
    int width = 0;
    TerminalSize(fileno(TheTty.out), &height, &width);
    if (height > 0 && width > 0 && (height != LINES || width != COLS)) resizeterm(height, width);
    SetUpWindow();
    clearok(curscr, TRUE);
    MarkAllDue();
    TakeWindowSize();
    TheTty.displayBehind = true;
}

}  // namespace

int OpenTerminal() {
    int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        ReportFailureBecause("no terminal (/dev/tty cannot be opened)", errno);
        return -1;
    }
    int status = 0;
    if (setupterm(nullptr, fd, &status) != OK) {
        // The terminal's description is a file too: with no descriptor left
        // to read it, TERM is not to blame.
        int spare = dup(fd);
        int error = errno;
        if (spare >= 0) close(spare);
        close(fd);
        if (spare < 0 && (error == EMFILE || error == ENFILE))
            ReportFailureBecause("the terminal cannot be set up", error);
        else
            ReportFailure("the terminal type is unknown (check TERM)");
        return -1;
    }
    int height = 0;
    int width = 0;
    TerminalSize(fd, &height, &width);
    bool addressable = Capability("cup");
    del_curterm(cur_term);
    close(fd);
    if (!addressable) {
        ReportFailure("the terminal cannot move its cursor (check TERM)");
        return -1;
    }
    if (width < ScreenColumns) {
        ReportFailure("the terminal must be at least 80 columns wide");
        return -1;
    }
    if (height < MinimumRows) {
        ReportFailure("the terminal must be at least 2 rows high");
        return -1;
    }
    SetWindowSize(height, width);
    return 0;
}

bool EnterFullScreen() {
    if (TheTty.fullScreen) return true;
    PrepareDisplayLocale();
    // Before newterm, so that ncursesw finds handlers in place and leaves
    // SIGINT, SIGTERM and SIGTSTP to us.
    InstallHandlers();
    if (!TheTty.curses && !StartCurses()) {
        LeaveFlag = 1;  // no screen to browse on: the browser leaves at once
        return false;
    }
    TheTty.fullScreen = true;
    SetUpWindow();
    clearok(curscr, TRUE);  // coming back after LeaveFullScreen repaints
    MarkAllDue();
    TheTty.displayBehind = true;
    UpdateDisplay();
    return true;
}

void LeaveFullScreen() {
    if (!TheTty.fullScreen) return;
    TheTty.fullScreen = false;
    TheTty.displayBehind = false;
    EndCurses();
}

void ReleaseLeaveSignals() {
    if (!TheTty.handlersHeld) return;
    RestoreHandlers();
    TheTty.handlersHeld = false;
}

void ClearScreen() {
    if (!TheTty.fullScreen) return;
    for (int r = 0; r < MaxScreenRows; ++r) BlankImageRow(TheScreen.image, r);
    werase(stdscr);
    // Characters written past ncursesw would outlive an erase it thinks done.
    if (TheScreen.ambiguousWide) clearok(curscr, TRUE);
    memset(TheTty.rawDue, 0, sizeof TheTty.rawDue);
    memset(TheTty.rawShown, 0, sizeof TheTty.rawShown);
    TheTty.displayBehind = true;
}

void PushCells(int row, int count) {
    if (!TheTty.fullScreen || row < 0 || row >= TheScreen.windowRows || count <= 0) return;
    RenderedRow rendered;
    RenderRow(TheScreen.image + row * RowBytes, count, &rendered);
    if (TheTty.rawShown[row]) {
        wredrawln(stdscr, row, 1);
        TheTty.rawDue[row] = true;
    }
    for (int i = 0; i < rendered.count; ++i) {
        const RenderPiece& piece = rendered.pieces[i];
        wattrset(stdscr, AttributeFor(piece.attr));
        if (piece.ambiguous) {
            mvwaddstr(stdscr, row, piece.column, "  ");
            TheTty.rawDue[row] = true;
        } else {
            mvwaddstr(stdscr, row, piece.column, piece.text);
        }
    }
    wattrset(stdscr, A_NORMAL);
    TheTty.displayBehind = true;
}

void DeleteTopLine(int rows) {
    ShiftImageUp(TheScreen.image, rows);
    if (TheTty.fullScreen) ScrollWindow(1, rows);
}

void InsertTopLine(int rows) {
    ShiftImageDown(TheScreen.image, rows);
    if (TheTty.fullScreen) ScrollWindow(-1, rows);
}

// The cursor of the user's normal screen is never touched: only the
// full-screen one is hidden, and endwin brings the normal one back.
void HideCursor() {
    if (TheTty.fullScreen) curs_set(0);
}

void RestoreCursor() {
    if (TheTty.fullScreen) curs_set(1);
}

void RepaintDisplay() {
    if (!TheTty.fullScreen) return;
    clearok(curscr, TRUE);
    MarkAllDue();
    TheTty.displayBehind = true;
}

void SetSuspendHook(void (*beforeStop)()) { SuspendHook = beforeStop; }

void SuspendProgram() {
    SuspendFlag = 0;
    if (!TheTty.fullScreen) return;
    if (SuspendHook) SuspendHook();
    EndCurses();
    // The stop itself is the default action; our handler would only set the flag again.
    struct sigaction ours;
    struct sigaction stop;
    memset(&stop, 0, sizeof stop);
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    kill(0, SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    ContinueFlag = 0;
    ResumeCurses();
}

void ShowNotice(const char* sjis) {
    if (!TheTty.fullScreen) return;
    uint8_t cells[RowBytes];
    BlankImageRow(cells, 0);
    int length = 0;
    while (length < ScreenColumns && sjis[length] != '\0') {
        cells[2 * length] = static_cast<uint8_t>(sjis[length]);
        ++length;
    }
    RenderedRow rendered;
    RenderRow(cells, length, &rendered);
    int width = WholeCharacterCount(cells, length);
    int left = COLS > width ? (COLS - width) / 2 : 0;
    werase(stdscr);
    for (int i = 0; i < rendered.count; ++i) {
        const RenderPiece& piece = rendered.pieces[i];
        if (left + piece.column + piece.width > COLS) break;
        // Ambiguous characters are drawn padded here: the notice has none.
        mvwaddstr(stdscr, LINES / 2, left + piece.column, piece.ambiguous ? "?" : piece.text);
    }
    clearok(curscr, TRUE);
    memset(TheTty.rawShown, 0, sizeof TheTty.rawShown);
    TheTty.displayBehind = true;
}

void Beep() {
    if (TheTty.fullScreen) beep();
}

namespace {

// ReadKey until the monotonic `deadline` (milliseconds; -1: none).
uint16_t ReadKeyUntil(int64_t deadline) {
    UpdateDisplay();
    for (;;) {
        if (!TheTty.fullScreen) LeaveFlag = 1;  // no keyboard to wait on
        if (LeaveFlag) return 0;
        if (SuspendFlag) SuspendProgram();
        if (ContinueFlag) {
            // Resumed after a stop that was not ours: the shell drew on the screen.
            ContinueFlag = 0;
            ResumeCurses();
        }
        if (TheTty.windowChanged) return 0;
        int key = PollKey();
        if (key == ERR) {
            UpdateDisplay();
            int64_t left = deadline < 0 ? KeySlice : deadline - MonotonicMilliseconds();
            if (left <= 0) return KeyTimedOut;
            WaitForInput(static_cast<int>(left < KeySlice ? left : KeySlice));
            continue;
        }
        uint16_t code = TranslateKey(key);
        if (code != 0) return code;
    }
}

}  // namespace

uint16_t ReadKey() { return ReadKeyUntil(-1); }

uint16_t ReadKeyWithin(int milliseconds) {
    return ReadKeyUntil(MonotonicMilliseconds() + milliseconds);
}

bool KeyWaiting() {
    if (!TheTty.fullScreen) return false;
    for (;;) {
        if (TheTty.windowChanged) return false;
        int key = PollKey();
        if (key == ERR) return false;
        if (TranslateKey(key) != 0) {
            ungetch(key);
            return true;
        }
    }
}

bool LeaveRequested() { return LeaveFlag != 0; }

bool TakeWindowChange() {
    bool changed = TheTty.windowChanged;
    TheTty.windowChanged = false;
    return changed;
}

void FlushDisplay() { UpdateDisplay(); }

// As ReadKey, for a prompt; a change of the window's size ends the prompt
// (key 0), so the view is laid out again at once.
TypedKey ReadTyped() {
    UpdateDisplay();
    TypedKey typed{};
    for (;;) {
        if (!TheTty.fullScreen) LeaveFlag = 1;
        if (LeaveFlag) return TypedKey{};
        if (SuspendFlag) SuspendProgram();
        if (ContinueFlag) {
            ContinueFlag = 0;
            ResumeCurses();
        }
        if (TheTty.windowChanged) return TypedKey{};
        if (!PollTyped(&typed)) {
            UpdateDisplay();
            WaitForInput();
            continue;
        }
        if (typed.key != 0 || typed.text[0] != '\0') return typed;
    }
}

namespace {

/// Milliseconds the rest of a key's escape sequence may take to arrive.
constexpr int SequenceWait = 30;

// Writes `sjis` to the terminal in the user's character set.
void WriteConverted(const char* sjis) {
    TextConverter text{};
    if (!OpenTextConverter(text, TextSet::Locale)) return;
    char out[ConvertedCapacity(160)];
    size_t length = strnlen(sjis, 160);
    WriteRaw(out, ConvertText(text, sjis, length, out));
    CloseTextConverter(text);
}

// Reads one key from `fd`: waits in slices for its first byte, then takes
// what follows it at once (the rest of an escape sequence).
void ReadOneKey(int fd) {
    char bytes[64];
    for (int wait = -1;;) {
        if (LeaveFlag) return;
        struct pollfd input = {fd, POLLIN, 0};
        int ready = poll(&input, 1, wait < 0 ? KeySlice : wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0 && wait < 0) continue;
        if (ready <= 0) return;
        if ((input.revents & POLLIN) == 0 || read(fd, bytes, sizeof bytes) <= 0) {
            LeaveFlag = 1;  // the terminal has gone
            return;
        }
        wait = SequenceWait;
    }
}

}  // namespace

// Keys are read raw, with no signals of their own: Ctrl-C or Ctrl-Z there
// only comes back, as any other key does.
void WaitForKeyPress(const char* sjis) {
    if (TheTty.out == nullptr || TheTty.in == nullptr || LeaveFlag) return;
    fflush(stdout);
    fflush(stderr);
    WriteRaw("\r\n", 2);
    WriteConverted(sjis);
    int fd = fileno(TheTty.in);
    struct termios saved;
    if (tcgetattr(fd, &saved) != 0) return;
    struct termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
    ReadOneKey(fd);
    tcsetattr(fd, TCSANOW, &saved);
    WriteRaw("\r\n", 2);
}

void BeginClipboardCopy() {
    if (TheTty.fullScreen) WriteRaw("\x1b]52;c;", 7);
}

void AddToClipboardCopy(const char* base64, size_t length) {
    if (TheTty.fullScreen) WriteRaw(base64, length);
}

void EndClipboardCopy() {
    if (TheTty.fullScreen) WriteRaw("\x07", 1);
}

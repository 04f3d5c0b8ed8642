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
// only set a flag while the browser runs, so the browser leaves as it would
// by its own command and nothing the user marked is lost; the key reader
// waits in short slices so that it notices the flag.
#include "platform/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/render.h"
#include "platform/screen_image.h"


namespace {

/// Milliseconds ncursesw waits after Esc for the rest of a key's sequence.
constexpr int EscapeDelay = 25;
/// Milliseconds of one slice of the wait for a key.
constexpr int KeySlice = 100;
/// The fewest rows the title list can work with (it moves the bar between
/// the two bottom rows).
constexpr int MinimumRows = 2;

constexpr int LeaveSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SignalCount = sizeof LeaveSignals / sizeof LeaveSignals[0];

FILE* TtyOut = nullptr;       // ncursesw's output, /dev/tty
FILE* TtyIn = nullptr;        // ncursesw's input, /dev/tty
SCREEN* Curses = nullptr;     // set by the first EnterFullScreen that succeeds
bool FullScreen = false;      // between EnterFullScreen and LeaveFullScreen
bool DisplayBehind = false;   // the window changed since the terminal was updated
volatile sig_atomic_t LeaveFlag = 0;
struct sigaction PreviousActions[SignalCount];

void AskToLeave(int) { LeaveFlag = 1; }

void InstallHandlers() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = AskToLeave;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait for a key ends at once
    for (int i = 0; i < SignalCount; ++i) sigaction(LeaveSignals[i], &action, &PreviousActions[i]);
}

void RestoreHandlers() {
    for (int i = 0; i < SignalCount; ++i) sigaction(LeaveSignals[i], &PreviousActions[i], nullptr);
}

void UpdateDisplay() {
    if (!DisplayBehind) return;
    wrefresh(stdscr);
    DisplayBehind = false;
}

void LeaveAtExit() { LeaveFullScreen(); }

// Starts ncursesw on /dev/tty; false (with a message) when it cannot.
bool StartCurses() {
    TtyOut = fopen("/dev/tty", "w");
    TtyIn = fopen("/dev/tty", "r");
    if (TtyOut && TtyIn) Curses = newterm(nullptr, TtyOut, TtyIn);
    if (!Curses) {
        if (TtyOut) fclose(TtyOut);
        if (TtyIn) fclose(TtyIn);
        TtyOut = TtyIn = nullptr;
        ReportFailure("the terminal cannot be set up for full-screen mode");
        return false;
    }
    atexit(LeaveAtExit);
    set_escdelay(EscapeDelay);
    return true;
}

// The line scrolls move only the rows in use; a resize of the terminal may
// have moved the region with the window.
void SetScrollRegion() {
    int last = (TheScreen.rows < LINES ? TheScreen.rows : LINES) - 1;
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
    SetScrollRegion();
    wattrset(stdscr, A_NORMAL);
    curs_set(0);
}

void ScrollWindow(int by) {
    scrollok(stdscr, TRUE);
    wscrl(stdscr, by);
    scrollok(stdscr, FALSE);
    DisplayBehind = true;
}

attr_t AttributeFor(uint8_t attr) { return (attr & 0xF0) != 0 ? A_REVERSE : A_NORMAL; }

// The next key ncursesw holds or can read without waiting; ERR when none.
int PollKey() {
    nodelay(stdscr, TRUE);
    int key = wgetch(stdscr);
    nodelay(stdscr, FALSE);
    if (key == KEY_RESIZE) SetScrollRegion();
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
        if (wide == KEY_RESIZE) SetScrollRegion();
        typed->key = TranslateKey(static_cast<int>(wide));
    } else if (wide < 0x20 || wide == 0x7F) {
        typed->key = TranslateKey(static_cast<int>(wide));
    } else {
        EncodeUtf8(static_cast<uint32_t>(wide), typed->text);
    }
    return true;
}

// Waits up to one slice for input on the terminal; a terminal that has gone
// away (hung up) asks to leave, as SIGHUP would.
void WaitForInput() {
    struct pollfd input = {fileno(TtyIn), POLLIN, 0};
    if (poll(&input, 1, KeySlice) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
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

}  // namespace

int OpenTerminal() {
    int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        ReportFailure("no terminal (/dev/tty cannot be opened)");
        return -1;
    }
    int status = 0;
    if (setupterm(nullptr, fd, &status) != OK) {
        close(fd);
        ReportFailure("the terminal type is unknown (check TERM)");
        return -1;
    }
    int height = 0;
    int width = 0;
    TerminalSize(fd, &height, &width);
    del_curterm(cur_term);
    close(fd);
    if (width < ScreenColumns) {
        ReportFailure("the terminal must be at least 80 columns wide");
        return -1;
    }
    if (height < MinimumRows) {
        ReportFailure("the terminal must be at least 2 rows high");
        return -1;
    }
    TheScreen.rows = static_cast<int16_t>(height > MaxScreenRows ? MaxScreenRows : height);
    return 0;
}

void EnterFullScreen() {
    if (FullScreen) return;
    PrepareDisplayLocale();
    // Before newterm, so that ncursesw finds handlers in place and leaves
    // SIGINT and SIGTERM to us.
    InstallHandlers();
    if (!Curses && !StartCurses()) {
        RestoreHandlers();
        LeaveFlag = 1;  // no screen to browse on: the browser leaves at once
        return;
    }
    FullScreen = true;
    SetUpWindow();
    clearok(curscr, TRUE);  // coming back after LeaveFullScreen repaints
    DisplayBehind = true;
    UpdateDisplay();
}

void LeaveFullScreen() {
    if (!FullScreen) return;
    FullScreen = false;
    DisplayBehind = false;
    endwin();
    RestoreHandlers();
}

void ClearScreen() {
    if (!FullScreen) return;
    for (int r = 0; r < MaxScreenRows; ++r) BlankImageRow(TheScreen.image, r);
    werase(stdscr);
    DisplayBehind = true;
}

void PushCells(int row, int count) {
    if (!FullScreen || row < 0 || row >= TheScreen.rows || count <= 0) return;
    RenderedRow rendered;
    RenderRow(TheScreen.image + row * RowBytes, count, &rendered);
    for (int i = 0; i < rendered.count; ++i) {
        const RenderPiece& piece = rendered.pieces[i];
        wattrset(stdscr, AttributeFor(piece.attr));
        mvwaddstr(stdscr, row, piece.column, piece.text);
    }
    wattrset(stdscr, A_NORMAL);
    DisplayBehind = true;
}

void DeleteTopLine() {
    ShiftImageUp(TheScreen.image, TheScreen.rows);
    if (FullScreen) ScrollWindow(1);
}

void InsertTopLine() {
    ShiftImageDown(TheScreen.image, TheScreen.rows);
    if (FullScreen) ScrollWindow(-1);
}

// The cursor of the user's normal screen is never touched: only the
// full-screen one is hidden, and endwin brings the normal one back.
void HideCursor() {
    if (FullScreen) curs_set(0);
}

void RestoreCursor() {
    if (FullScreen) curs_set(1);
}

uint16_t ReadKey() {
    UpdateDisplay();
    for (;;) {
        if (!FullScreen) LeaveFlag = 1;  // no keyboard to wait on
        if (LeaveFlag) return 0;
        int key = PollKey();
        if (key == ERR) {
            WaitForInput();
            continue;
        }
        uint16_t code = TranslateKey(key);
        if (code != 0) return code;
    }
}

bool KeyWaiting() {
    if (!FullScreen) return false;
    for (;;) {
        int key = PollKey();
        if (key == ERR) return false;
        if (TranslateKey(key) != 0) {
            ungetch(key);
            return true;
        }
    }
}

bool LeaveRequested() { return LeaveFlag != 0; }

void FlushDisplay() { UpdateDisplay(); }

void Beep() {
    if (!FullScreen) return;
    beep();
}

TypedKey ReadTyped() {
    UpdateDisplay();
    TypedKey typed{};
    for (;;) {
        if (!FullScreen) LeaveFlag = 1;
        if (LeaveFlag) return TypedKey{};
        if (!PollTyped(&typed)) {
            WaitForInput();
            continue;
        }
        if (typed.key != 0 || typed.text[0] != '\0') return typed;
    }
}

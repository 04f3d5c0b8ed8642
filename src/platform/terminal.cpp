// Stand-in terminal until the ncursesw terminal lands: checks the terminal,
// takes its size, and reads no keys.
#include "platform/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/console.h"

uint8_t ScreenBuffer[MaxScreenRows * RowBytes];
int16_t ScreenRows = 25;

int OpenTerminal() {
    int fd = open("/dev/tty", O_RDWR);
    if (fd < 0) {
        ReportFailure("no terminal (/dev/tty cannot be opened)");
        return -1;
    }
    struct winsize size;
    bool known = ioctl(fd, TIOCGWINSZ, &size) == 0;
    close(fd);
    if (!known || size.ws_col < ScreenColumns) {
        ReportFailure("the terminal must be at least 80 columns wide");
        return -1;
    }
    ScreenRows = static_cast<int16_t>(size.ws_row > MaxScreenRows ? MaxScreenRows : size.ws_row);
    return 0;
}
void EnterFullScreen() {}
void LeaveFullScreen() {}
void ClearScreen() {}
void PushCells(int, int) {}
void DeleteTopLine() {}
void InsertTopLine() {}
void HideCursor() {}
void RestoreCursor() {}
uint16_t ReadKey() { return 0x1B; }
bool KeyWaiting() { return false; }
bool LeaveRequested() { return true; }

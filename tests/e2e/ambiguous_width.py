#!/usr/bin/python3
"""Columns on a terminal that draws ambiguous-width characters two cells wide.

quv runs on a pseudo-terminal of 80x25 whose output feeds a pyte screen told
to count ambiguous-width characters as two cells, as such a terminal does.
In the screen image every character stands at the column of its first byte
in Shift-JIS, so on the emulated screen every character must stand at the
Shift-JIS length of the text before it, on every row: the title list, the
status row, the help page and the contents view, after bar steps, scrolls and
pages. The same run with QUV_AMBIGUOUS=narrow must break that rule, which
shows the check can see a shifted row.

Usage: ambiguous_width.py QUV_BINARY DATA_DIR"""
import os
import pty
import select
import shutil
import struct
import sys
import tempfile
import time
import termios
import fcntl
import unicodedata

try:
    import pyte
    import pyte.screens
    from wcwidth import wcwidth as library_width
except ImportError:
    sys.exit("FAIL: pyte is not installed (Debian package python3-pyte)")


def wide_ambiguous_width(char):
    if ord(char) > 0x7F and unicodedata.east_asian_width(char) == "A":
        return 2
    return library_width(char)


pyte.screens.wcwidth = wide_ambiguous_width

BOX_ROW = "─" * 40  # a whole row of box drawing: 80 cells
LOG_HEAD = [BOX_ROW, "※■□○ ①②③ αβγ ДЖ ─┼─ end", "plain ascii line"]


class Quv:
    def __init__(self, binary, data, mode):
        self.dir = tempfile.mkdtemp(prefix="quvamb.")
        os.mkdir(os.path.join(self.dir, "config"))
        for name in ("quv.CFG", "quv.KEY"):
            shutil.copy(os.path.join(data, name), self.dir)
        shutil.copy(binary, os.path.join(self.dir, "quv"))
        with open(os.path.join(data, "demo.log"), "rb") as demo:
            body = demo.read()
        head = "".join(line + "\r\n" for line in LOG_HEAD).encode("cp932")
        with open(os.path.join(self.dir, "test.log"), "wb") as log:
            log.write(head + body)
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.ByteStream(self.screen)
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm",
                   QUV_AMBIGUOUS=mode, XDG_CONFIG_HOME=os.path.join(self.dir, "config"))
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(self.dir)
            os.execve("./quv", ["quv", "test.log"], env)
        self.settle(3.0)

    def settle(self, limit=2.0, quiet=0.25):
        """Feeds the screen until quv has been silent for `quiet` seconds."""
        deadline = time.time() + limit
        last = time.time()
        while time.time() < deadline and time.time() - last < quiet:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    return
                if not data:
                    return
                self.stream.feed(data)
                last = time.time()

    def key(self, keys):
        os.write(self.master, keys.encode())
        self.settle()

    def rows(self):
        """Each row as (column, character) pairs, the wide characters' second cells left out."""
        result = []
        for y in range(self.screen.lines):
            line = self.screen.buffer[y]
            cells = []
            x = 0
            while x < self.screen.columns:
                char = line[x].data
                if char:
                    cells.append((x, char))
                x += max(1, wide_ambiguous_width(char) if char else 1)
            result.append(cells)
        return result

    def text(self, y):
        return "".join(char for _, char in self.rows()[y]).rstrip()

    def misplaced(self):
        """Rows where a character does not stand at the Shift-JIS length of the text before it."""
        wrong = []
        for y, cells in enumerate(self.rows()):
            offset = 0
            for x, char in cells:
                if x != offset:
                    wrong.append((y, x, offset, char))
                    break
                try:
                    offset += len(char.encode("cp932"))
                except UnicodeEncodeError:
                    offset += 1
        return wrong

    def end(self):
        os.write(self.master, b"\x1b")
        self.settle(2.0)
        try:
            os.kill(self.pid, 15)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        shutil.rmtree(self.dir, ignore_errors=True)


def fail(quv, message):
    print("FAIL:", message)
    for y in range(quv.screen.lines):
        print("%2d|%s" % (y, quv.text(y)))
    quv.end()
    sys.exit(1)


def unpadded(quv):
    """A row that is wrong when ambiguous characters are padded: the 80-cell row
    of box drawing, and the markers of the title rows."""
    for y in range(quv.screen.lines):
        text = quv.text(y)
        if text.startswith("─") and text != BOX_ROW:
            return "row %d should be the whole row of box drawing: %r" % (y, text)
        for marker in ("■", "□"):
            if text.startswith(marker) and not text.startswith(marker * 3 + " "):
                return "row %d should begin with %r: %r" % (y, marker * 3 + " ", text)
    return None


def check(quv, what):
    wrong = quv.misplaced()
    if wrong:
        fail(quv, "%s: row %d has %r at column %d, where the image has it at %d"
             % (what, wrong[0][0], wrong[0][3], wrong[0][1], wrong[0][2]))
    padded = unpadded(quv)
    if padded:
        fail(quv, "%s: %s" % (what, padded))


def expect(quv, y, start, what):
    if not quv.text(y).startswith(start):
        fail(quv, "%s: row %d does not begin with %r" % (what, y, start))


def run_wide(binary, data):
    quv = Quv(binary, data, "wide")
    expect(quv, 0, BOX_ROW, "the first title row")
    check(quv, "the title list")
    if not any("■ ■" not in quv.text(y) and quv.text(y).startswith("■■■") for y in range(25)):
        fail(quv, "no title row shows ■■■ unpadded")
    quv.key("=")
    check(quv, "the status row")
    for step in range(30):  # bar steps, then scrolls past the bottom row
        quv.key("j")
        check(quv, "bar step %d" % (step + 1))
    quv.key("h")
    expect(quv, 1, "↑", "the help page")
    if [x for x, char in quv.rows()[1] if char != " "][1] != 10:
        fail(quv, "the help page: the command after ↑ is not at column 10")
    check(quv, "the help page")
    quv.key("x")
    check(quv, "the list after the help page")
    quv.key("g")
    for step in range(30):
        quv.key("k")
    quv.key("\r")
    expect(quv, 0, BOX_ROW, "the contents view")
    # A line of 80 bytes fills its row; the reader gives its empty rest as a line of its own.
    expect(quv, 2, LOG_HEAD[1], "the contents view")
    check(quv, "the contents view")
    for step in range(3):
        quv.key("j")
        check(quv, "a line step %d" % (step + 1))
    quv.key(" ")
    check(quv, "a page step")
    quv.key("\x0c")
    check(quv, "a redraw")
    quv.end()


def run_narrow(binary, data):
    quv = Quv(binary, data, "narrow")
    wrong = quv.misplaced() or unpadded(quv)
    quv.end()
    if not wrong:
        sys.exit("FAIL: the padded rows of QUV_AMBIGUOUS=narrow stood in their columns on a wide "
                 "terminal: the check sees nothing")


def main():
    binary, data = sys.argv[1], sys.argv[2]
    run_wide(binary, data)
    run_narrow(binary, data)
    print("ambiguous width: all passed")


main()

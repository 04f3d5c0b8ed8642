#!/usr/bin/env bash
# Large and hostile logs on a real terminal: a 200 MB capture of many
# connections, a log without a single line end, a log of control bytes only,
# a log whose one entry has a million lines, and a log with more entries than
# the map starts with. Each is analysed, browsed and left with the default keys;
# its map file is then loaded by a second start without a new analysis. The
# logs are generated here and never kept; the whole test takes about ten
# seconds.
source "$(dirname "$0")/lib.sh"

analysing='ログの解析中'


# Sends one key where the screen cannot show its effect (blank lines), and
# waits until the program is quiet again.
key_blind() {
  quv_keys "$1"
  quv_settle
}

# What the run printed on standard output (in C.UTF-8: UTF-8 even into a file).
printed() { cat "$QUV_DIR/out"; }

# Leaves the title list with Esc and checks the status, that the log was
# analysed, and the map file.
leave() {
  quv_keys Escape
  [ "$(quv_wait_exit 30)" = 0 ] || quv_fail "$1: exit status is not 0"
  printed | grep -qF "$analysing" || quv_fail "$1: no analysis line"
  local size
  size=$(stat -c %s "$QUV_DIR/$1.QUV")
  ((size > 16 && (size - 16) % 8 == 0)) || quv_fail "$1: map file of $size bytes"
}

# A second start loads the map file: no analysis line, the list at once.
start_again() {
  QUV_STDOUT="$QUV_DIR/out" quv_start "$1"
  quv_wait_for "$2" 20
  quv_keys Escape
  [ "$(quv_wait_exit 30)" = 0 ] || quv_fail "$1: exit status is not 0 the second time"
  [ ! -s "$QUV_DIR/out" ] || quv_fail "$1: the second start printed: $(printed)"
}

first_start() {
  QUV_STDOUT="$QUV_DIR/out" quv_start "$@"
}

quv_setup
python3 - "$QUV_DIR" <<'PY'
import os, random, sys

directory = sys.argv[1]

def sjis(text):
    return text.encode("cp932")

def write(name, data):
    with open(os.path.join(directory, name), "wb") as log:
        log.write(data)

# Many connections of a forum session: login, notices, a move, a room with a
# few messages of which one is a long data dump, a long line, a logout.
def connection():
    lines = ["ATZ", "OK", "CONNECT 14400/ARQ/V42BIS", "", "ようこそNIFTY-Serveへ", "",
             "--- 新しいお知らせ ---",
             "   2  96/03/06   新フォーラム開設のお知らせ",
             "   1  96/03/01   システム保守のお知らせ", "",
             "＞GO FKAIDO", "", "＜街道と旅のフォーラム＞ FKAIDO", "",
             "FORUM>MES 3",
             "- FKAIDO MES( 3):東海道を歩く                         96/03/07 -", ""]
    for number in range(1, 6):
        lines += ["%03d/005   TRM45120  旅がらす　　　　  宿場の記録 %d" % (number, number),
                  "(03)   96/03/06 20:14"]
        body = 14000 if number == 3 else 6
        lines += ["　宿場 %05d 行目の本文です。旅の記録を少しずつ書いています。" % k
                  for k in range(1, body + 1)]
        lines += ["長い行 " + "あいうえお" * 30, ""]
    lines += ["FORUM>BYE", "ご利用ありがとうございました。", ""]
    return sjis("\r\n".join(lines) + "\r\n")

block = connection()
connections = 200 * 1024 * 1024 // len(block) + 1
with open(os.path.join(directory, "BIG"), "wb") as log:
    for _ in range(connections):
        log.write(block)
# Twelve boundaries a connection and the end of the log.
write("BIG.records", b"%d" % (12 * connections + 1))

# Lines of exactly 80 bytes with no line end anywhere, and a tail that never
# becomes a line.
chunk = "N%07d " + "本文" * 17 + "の."
write("NOEOL", b"".join(sjis(chunk % k) for k in range(65536)) + b"tail without an end")

# Control bytes only, line ends among them, so the entry has many empty lines.
rng = random.Random(5)
write("CONTROL", bytes(rng.randrange(0x20) for _ in range(2 * 1024 * 1024)))

write("MILLION", sjis("ようこそNIFTY-Serveへ\r\n" +
                      "".join("line %07d\r\n" % k for k in range(1, 1000001))))

write("FULL", sjis("ようこそNIFTY-Serveへ\r\n" + "＞GO FKAIDO\r\n" * 300))
PY
touch -d '2000-01-01 00:00:00' "$QUV_DIR"/{BIG,NOEOL,CONTROL,MILLION,FULL}

# The 200 MB log: the list, then the long message paged and stepped through.
first_start BIG
quv_wait_for '宿場の記録 2' 60
quv_bar_to 9
quv_key_then Enter 0 '003/005   TRM45120  旅がらす　　　　  宿場の記録 3' begins
quv_key_then Space 0 '　宿場 00023 行目の本文です。旅の記録を少しずつ書いています。' begins
quv_key_then j 0 '　宿場 00024 行目の本文です。旅の記録を少しずつ書いています。' begins
quv_key_then k 0 '　宿場 00023 行目の本文です。旅の記録を少しずつ書いています。' begins
quv_key_then b 0 '003/005   TRM45120  旅がらす　　　　  宿場の記録 3' begins
quv_key_then Right 0 '004/005   TRM45120  旅がらす　　　　  宿場の記録 4' begins
quv_key_then Escape 0 '-004/005   TRM45120 旅がらす　　　　  宿場の記録 4' begins
leave BIG
records=$((($(stat -c %s "$QUV_DIR/BIG.QUV") - 16) / 8))
[ "$records" = "$(cat "$QUV_DIR/BIG.records")" ] || quv_fail "BIG: $records map records"
start_again BIG '宿場の記録 4'

# No line end at all: one entry of 80-byte lines; the tail is never a line.
first_start NOEOL
quv_wait_for '[EOF]'
quv_key_then Enter 0 'N0000000 本文本文' begins
quv_key_then Space 0 'N0000024 ' begins
quv_key_then j 0 'N0000025 ' begins
quv_key_then Space 0 'N0000049 ' begins
quv_key_then k 0 'N0000048 ' begins
quv_key_then b 0 'N0000024 ' begins
# The end-of-log entry shows one empty line: wait for the blank screen, so
# that the next key is not typed ahead of this one.
quv_keys Right
quv_until quv_blank || quv_fail "NOEOL: the end-of-log entry did not show"
quv_key_then Left 0 'N0000000 ' begins
quv_key_then Escape 1 '[EOF]' begins
leave NOEOL
start_again NOEOL '[EOF]'

# Control bytes only: every line is empty, so the keys act on blank pages.
first_start CONTROL
quv_wait_for '[EOF]'
quv_keys Enter
deadline=$((SECONDS + 10))
while [ "$(quv_row 1)" = '[EOF]' ]; do
  ((SECONDS < deadline)) || quv_fail "CONTROL: the entry did not open"
  sleep 0.02
done
for key in Space Space j j k b Space Right Left; do key_blind "$key"; done
quv_key_then Escape 1 '[EOF]' begins
leave CONTROL
start_again CONTROL '[EOF]'

# One entry of a million lines, paged beyond the line starts the view can
# keep one by one, stepped there, and paged back below them.
first_start MILLION
quv_wait_for '[EOF]'
quv_bar_to 1
quv_key_then Enter 1 'line 0000001' begins
for page in $(seq 1 131); do quv_key_then Space 0 "line $(printf %07d $((24 * page)))" begins; done
quv_key_then j 0 'line 0003145' begins
quv_key_then j 0 'line 0003146' begins
quv_key_then k 0 'line 0003145' begins
quv_key_then k 0 'line 0003144' begins
for line in 3120 3096 3072; do quv_key_then b 0 "line 000$line" begins; done
quv_key_then k 0 'line 0003071' begins
quv_key_then j 0 'line 0003072' begins
quv_key_then Escape 0 '＝＝＝ ログイン   ＝＝＝' begins
leave MILLION
start_again MILLION 'ログイン'

# More entries than a map of 128 starts with: the map grows, and every
# entry (the login, 300 moves, the end of the log) is in the map file.
first_start -m128 FULL
quv_wait_for 'ログイン' 20
leave FULL
records=$((($(stat -c %s "$QUV_DIR/FULL.QUV") - 16) / 8))
[ "$records" = 302 ] || quv_fail "FULL: $records map records"
start_again FULL 'ログイン'
echo PASS

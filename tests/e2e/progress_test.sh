#!/usr/bin/env bash
# The analysis's output on a terminal: a log of thousands of room headers and
# mails analysed with standard output on the terminal shows its start line,
# one progress line written over in place (the share read, the speed, the
# entries) and the closing line, never a line per header; into a file the
# same run writes the header lines as it always did.
source "$(dirname "$0")/lib.sh"

quv_setup
# 3000 forum visits, each a room header and a message, then 3000 mails.
python3 - "$QUV_DIR/LOG" <<'PY'
import sys
lines = []
for k in range(3000):
    room = 1 + k % 20
    lines.append("FORUM>MES %d" % room)
    lines.append(("- FCMD MES(%2d):" % room).ljust(53) + " 96/03/07 -")
    lines.append("001/001   ABC%05d  name            96/03/07 13:45" % (10000 + k))
    lines.append("(%02d)   96/03/07 13:45  x" % room)
    lines.append("text")
lines.append("FORUM>GO MAIL")
for k in range(3000, 0, -1):
    lines.append(("%2d  name" % (k % 100)).ljust(22) + "ABC%05d" % (10000 + k) +
                 " " * 10 + "96/03/07 13:45")
    lines.append("    \u984c\u540d\uff1ax")
lines.append("MAIL>BYE")
with open(sys.argv[1], "wb") as out:
    out.write(("\r\n".join(lines) + "\r\n").encode("cp932"))
PY

run_log  # leaves once the list reads keys
screen=$(quv_screen)
count() { grep -c -- "$1" <<<"$screen" || true; }
[ "$(count 'ログの解析中')" = 1 ] || quv_fail "no start line, or more than one"
[ "$(count '読込 100%')" = 1 ] || quv_fail "not one progress line at 100 %"
[ "$(count '解析終了')" = 1 ] || quv_fail "no closing line"
[ "$(count 'MES(')" = 0 ] || quv_fail "room headers were printed on the terminal"
grep -q 'エントリ [0-9]* 件' <<<"$screen" || quv_fail "the progress line counts no entries"
lines=$(grep -c . <<<"$screen" || true)
((lines <= 4)) || quv_fail "the analysis wrote $lines lines on the terminal"

# Into a file: the lines as they always were, every header on its own line.
rm -f "$QUV_DIR/LOG.QUV"
run_log "$QUV_DIR/out"
headers=$(iconv -f CP932 -t UTF-8 "$QUV_DIR/out" | grep -c -- '- FCMD MES(' || true)
[ "$headers" = 3000 ] || quv_fail "$headers room header lines in the file, not 3000"
echo "PASS"

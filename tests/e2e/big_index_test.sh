#!/usr/bin/env bash
# A log of more than 100,000 entries, started without -m: the index grows
# while the log is analysed, the outline pages to the last heading, the list
# shows the end of the log there and the last messages before it, and the
# outline pages back to the login. A second start loads the map file. The log
# is generated here (about 20 MB) and never kept.
source "$(dirname "$0")/lib.sh"

blocks=201          # room headers, each with 500 messages
last=$((blocks * 500))

# Pages with KEY, one page at a time, until the screen shows TEXT.
page_until() {
  local _was deadline
  for _ in $(seq 1 12); do
    if quv_shows "$2"; then return; fi
    _was=$(quv_row 0)
    quv_keys "$1"
    deadline=$((SECONDS + 10))
    until [ "$(quv_row 0)" != "$_was" ]; do
      ((SECONDS < deadline)) || quv_fail "a page step with $1 did not move"
      sleep 0.02
    done
  done
  quv_shows "$2" || quv_fail "paging with $1 never showed $2"
}

# The first row (0-based) that shows TEXT.
row_of() { quv_screen | grep -nF -- "$1" | head -1 | cut -d: -f1 | awk '{print $1 - 1}'; }

quv_setup
python3 - "$QUV_DIR/HUGE" "$blocks" <<'PY'
import sys

def sjis(text):
    return text.encode("cp932")

path, blocks = sys.argv[1], int(sys.argv[2])
with open(path, "wb") as log:
    log.write(sjis("ようこそNIFTY-Serveへ\r\n\r\n＞GO FKAIDO\r\n\r\n＜街道と旅のフォーラム＞ FKAIDO\r\n\r\n"))
    serial = 0
    for block in range(blocks):
        # Each room header its own title, the date at byte column 54.
        title = sjis("- FKAIDO MES( 3):東海道を歩く %03d" % block)
        header = title + b" " * (54 - len(title)) + b"96/03/07 -"
        lines = ["FORUM>MES 3", header.decode("cp932"), ""]
        for number in range(1, 501):
            serial += 1
            lines += ["%03d/500   TRM45120  旅がらす　　　　  宿場の記録 %06d" % (number, serial),
                      "(03)   96/03/06 20:14", "　本文です。", ""]
        log.write(sjis("\r\n".join(lines) + "\r\n"))
    log.write(sjis("FORUM>BYE\r\nご利用ありがとうございました。\r\n"))
PY
touch -d '2000-01-01 00:00:00' "$QUV_DIR/HUGE"

QUV_STDOUT="$QUV_DIR/out" quv_start HUGE
quv_wait_for 'ログイン' 30

# The outline lists the 205 headings; page on until the logout shows.
quv_key_then o 4 '東海道を歩く 001' holds
page_until Space 'ログアウト'

# Back to the whole list at the logout: the end of the log follows it, and
# the page before holds the last messages.
quv_bar_to "$(row_of 'ログアウト')"
quv_key_then o 0 'ログアウト' holds
quv_key_then b 24 "宿場の記録 $(printf %06d "$last")" holds
[[ "$(quv_row 0)" == *"宿場の記録 $(printf %06d $((last - 24)))"* ]] || quv_fail "the page before the logout"
quv_key_then Space 1 '[EOF]' holds

# The outline again, from the logout under the bar, paged back to the start.
# The logout is the last heading: the outline shows it alone.
quv_keys o
quv_until quv_blank 1 || quv_fail "the outline did not start at the logout"
page_until b 'ログイン'
[[ "$(quv_row 1)" == *'ログイン'* ]] || quv_fail "the outline did not come back to the login"

quv_keys Escape
[ "$(quv_wait_exit 30)" = 0 ] || quv_fail "exit status is not 0"
# Every entry is in the map: the login, the move, two a block and the
# messages, the logout and the end of the log.
records=$((($(stat -c %s "$QUV_DIR/HUGE.QUV") - 16) / 8))
[ "$records" = $((blocks * 502 + 4)) ] || quv_fail "$records map records"

# The second start reads the map file: nothing printed, the list at once.
QUV_STDOUT="$QUV_DIR/out" quv_start HUGE
quv_wait_for 'ログイン' 10
quv_keys Escape
[ "$(quv_wait_exit 30)" = 0 ] || quv_fail "exit status is not 0 the second time"
[ ! -s "$QUV_DIR/out" ] || quv_fail "the second start printed: $(iconv -f CP932 -t UTF-8 "$QUV_DIR/out")"
echo PASS

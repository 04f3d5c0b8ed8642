#!/usr/bin/env bash
# The browser on a real terminal: the title list's rows, the bar and page
# keys, the contents view and back, marks, and what leaving writes to the map
# file; afterwards the shell's own screen is back.
source "$(dirname "$0")/lib.sh"

# The log: a login, a move into a forum, a room with 30 messages, a logout.
# Entries: 0 modem lines, 1 login, 2 move, 3 room, 4 room header,
# 5 to 34 the messages, 35 logout, 36 end of log.
make_log() {
  {
    printf 'ATZ\nOK\nようこそNIFTY-Serveへ\n\n＞GO FKAIDO\n\n'
    printf '＜街道と旅のフォーラム＞ FKAIDO\n\nFORUM>MES 3\n'
    printf -- '- FKAIDO MES( 3):東海道を歩く                         96/03/07 -\n\n'
    for n in $(seq 1 30); do
      printf '%03d/030   TRM45120  旅がらす　　　　  宿場 %d\n' "$n" "$n"
      printf '(03)   96/03/06 20:14\n本文 %d の一行目\n本文 %d の二行目\n\n' "$n" "$n"
    done
    printf 'FORUM>BYE\n'
  } | iconv -f UTF-8 -t CP932 | sed 's/$/\r/' >"$QUV_DIR/LOG"
  touch -d '2000-01-01 00:00:00' "$QUV_DIR/LOG"
}



# Waits until row N shows TEXT: the terminal may still be drawing the rest
# of a step when its first row has arrived.
expect_row() {
  local deadline=$((SECONDS + 10))
  until [ "$(quv_row "$1")" = "$2" ]; do
    if ((SECONDS >= deadline)); then quv_fail "row $1 is '$(quv_row "$1")', expected '$2'"; fi
    sleep 0.05
  done
}


wait_bar() {
  local deadline=$((SECONDS + 10))
  until [ "$(quv_bar_row)" = "$1" ]; do
    if ((SECONDS >= deadline)); then quv_fail "the bar is on row $(quv_bar_row), not $1"; fi
    sleep 0.05
  done
}

# A 16-bit (bytes 8-9) or 32-bit little-endian number of the map file.
map_u16() { od -An -tu2 -j "$1" -N2 "$QUV_DIR/LOG.QUV" | tr -d ' '; }
map_u32() { od -An -tu4 -j "$1" -N4 "$QUV_DIR/LOG.QUV" | tr -d ' '; }

quv_setup
cp "$QUV_FIXTURES/browser/quv.KEY" "$QUV_DIR/quv.KEY"
make_log
quv_start LOG

# The first page: every kind's row as the terminal shows it.
expected=$(cat <<'ROWS'
ATZ
＝＝＝ ログイン   ＝＝＝
■ ■ ■  サービス移動    ：＜街道と旅のフォーラム＞ FKAIDO
□ □ □  会議室          ：
- FKAIDO MES( 3):東海道を歩く                         96/03/07 -
 001/030   TRM45120 旅がらす　　　　  宿場 1
 002/030   TRM45120 旅がらす　　　　  宿場 2
ROWS
)
expect_row 24 ' 020/030   TRM45120 旅がらす　　　　  宿場 20'
[ "$(quv_screen | head -7)" = "$expected" ] || quv_fail "the first page differs"
wait_bar 0

# Bar and page keys.
quv_keys j
wait_bar 1
quv_keys j
wait_bar 2
quv_key_then NPage 0 ' 021/030   TRM45120 旅がらす　　　　  宿場 21'
expect_row 10 '＝＝＝ ログアウト ＝＝＝'
expect_row 11 '[EOF]'
expect_row 12 ''
wait_bar 2
quv_key_then PPage 0 'ATZ'
wait_bar 2
quv_keys k
wait_bar 1

# Enter opens the message under the bar, Esc comes back with it on top.
for n in 2 3 4 5; do
  quv_keys j
  wait_bar $n
done
quv_key_then Enter 0 '001/030   TRM45120  旅がらす　　　　  宿場 1'
expect_row 2 '本文 1 の一行目'
quv_key_then Escape 0 '-001/030   TRM45120 旅がらす　　　　  宿場 1'
wait_bar 0

# Marks: the reply mark on this message, the at mark on the next.
quv_key_then r 0 '#001/030   TRM45120 旅がらす　　　　  宿場 1'
quv_keys j
wait_bar 1
quv_key_then @ 1 '@002/030   TRM45120 旅がらす　　　　  宿場 2'

# Leaving writes the map file: the entry under the bar and the flags.
quv_keys Escape
[ "$(quv_wait_exit)" = 0 ] || quv_fail "exit status is not 0"
[ "$(map_u16 8)" = 6 ] || quv_fail "lastEntry is $(map_u16 8), not 6"
word5=$(map_u32 $((16 + 8 * 5)))
word6=$(map_u32 $((16 + 8 * 6)))
(((word5 & 0xC0) == 0xC0)) || quv_fail "entry 5 is not read and marked: $word5"
(((word6 & 0x200) && !(word6 & 0x40))) || quv_fail "entry 6 flags: $word6"

# The shell's screen is back: the analysis lines, no title rows.
quv_wait_for 'ログの解析中'
if quv_shows '[EOF]'; then quv_fail "the title list is still on the screen"; fi

# The next start shows the list from the entry left under the bar.
quv_start LOG
quv_wait_for '宿場 26'
expect_row 0 '@002/030   TRM45120 旅がらす　　　　  宿場 2'
quv_keys Escape
[ "$(quv_wait_exit)" = 0 ] || quv_fail "exit status is not 0"
echo PASS

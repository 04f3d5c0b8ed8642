#!/usr/bin/env bash
# The shelf as a user meets it: quv DIR on three logs analyses each under its
# name and shows one row per log; a message marked in two of them, each left
# back to the shelf, gives the drafts of both in the pad, and each log's own
# map flags its draft Written. A second start shows the same rows at once.
source "$(dirname "$0")/lib.sh"

# open_log ROW TEXT: the bar to ROW of the shelf, Enter, and TEXT on the screen.
open_log() {
  quv_bar_to "$1"
  quv_keys Enter
  quv_wait_for "$2"
}

# back_to_shelf NAME: q in the title list; the shelf comes back and the
# bottom row names the pad the log's draft went into.
back_to_shelf() {
  quv_keys q
  quv_wait_for '返信の下書き 1 件を quv.PAD に書きました'
  quv_wait_for "$1"
}

quv_setup
cp "$QUV_SOURCE/data/quv.CFG" "$QUV_DIR/"
mkdir "$QUV_DIR/logs"
cp "$QUV_SOURCE/data/demo.log" "$QUV_DIR/logs/a-demo.LOG"
cp "$QUV_FIXTURES/analysis/mail.log" "$QUV_DIR/logs/b-mail.log"
cp "$QUV_FIXTURES/analysis/rooms.log" "$QUV_DIR/logs/c-rooms.LOG"
printf 'no log\r\n' >"$QUV_DIR/logs/notes.txt"
touch -d '1996-03-08 12:00:00' "$QUV_DIR"/logs/*

rows() {
  quv_wait_for 'ログ'
  quv_row_shows 1 'a-demo.LOG                      96/03/06 96/03/08       55     23     23' begins &&
    quv_row_shows 2 'b-mail.log                      96/03/07 96/03/07        7      4      4' begins &&
    quv_row_shows 3 'c-rooms.LOG' begins && quv_blank 4 ||
    quv_fail "the shelf's rows"
}

QUV_STDOUT=out.txt quv_start logs
rows
open_log 1 'FKAIDO MES( 3)'
quv_bar_to 9 # 021/024, the first message of room 3
quv_mark
back_to_shelf 'a-demo.LOG                      96/03/06 96/03/08       55     23     23      1'
open_log 2 '＞GO MAIL'
quv_bar_to 2 # the mail from ABC12345
quv_mark
back_to_shelf 'b-mail.log                      96/03/07 96/03/07        7      4      4      1'
quv_leave
for name in a-demo.LOG b-mail.log c-rooms.LOG; do
  grep -qx "logs/$name" "$QUV_DIR/out.txt" || quv_fail "the analysis of $name is not named"
done

pad=$(iconv -f CP932 -t UTF-8 "$QUV_DIR/quv.PAD")
[[ "$pad" == *'品川から川崎まで'* ]] || quv_fail "no draft of the forum message"
[[ "$pad" == *'こんにちは'* ]] || quv_fail "no draft of the mail"
[ "$(grep -c '^/POST' "$QUV_DIR/quv.PAD")" = 2 ] || quv_fail "not two drafts"
[ "$(quv_flagged "$QUV_DIR/logs/a-demo.QUV" 0x480)" = "9 " ] || quv_fail "a-demo's Written flag"
[ "$(quv_flagged "$QUV_DIR/logs/b-mail.QUV" 0x480)" = "2 " ] || quv_fail "b-mail's Written flag"

# From the summaries: the same rows, nothing analysed, nothing written again.
cp "$QUV_DIR/quv.PAD" "$QUV_DIR/first.PAD"
QUV_STDOUT=out.txt quv_start logs
rows
quv_leave
[ ! -s "$QUV_DIR/out.txt" ] || quv_fail "a log was analysed again: $(cat "$QUV_DIR/out.txt")"
cmp "$QUV_DIR/first.PAD" "$QUV_DIR/quv.PAD" || quv_fail "the second run wrote into the pad"
echo "PASS"

#!/usr/bin/env bash
# Reply drafts from a real session: two forum messages and a mail of the demo
# log are marked with the shipped key map; leaving writes their drafts into
# the one pad file and flags them Written in the map file, and a second run
# on the unchanged log writes nothing more.
source "$(dirname "$0")/lib.sh"

# leave: leaves the title list and waits for a clean exit.
# flagged: the map records whose ReplyMark (0x80) and Written (0x400) are set.
flagged() {
  local k=0 word end
  while read -r word end; do
    if (((word & 0x480) == 0x480)); then printf '%d ' "$k"; fi
    k=$((k + 1))
  done < <(od -An -v -tu4 -w8 -j16 "$QUV_DIR/demo.QUV")
}

quv_setup
cp "$QUV_SOURCE/data/demo.log" "$QUV_SOURCE/data/quv.CFG" "$QUV_DIR/"
touch -d '1996-03-08 12:00:00' "$QUV_DIR/demo.log"

quv_start demo.log
quv_wait_for 'FKAIDO MES( 3)'
quv_bar_to 9    # 021/024, the first message of room 3
quv_mark
quv_bar_to 17   # 009/009 in the second room
quv_mark
quv_bar_to 20   # the mail from HJK30877
quv_mark
quv_wait_for '# 2 '
quv_leave

cmp "$QUV_FIXTURES/pad/demo.PAD" "$QUV_DIR/quv.PAD" || quv_fail "the pad file differs"
[ "$(flagged)" = "9 17 20 " ] || quv_fail "Written flags on: $(flagged)"

touch -d '2000-01-01 00:00:00' "$QUV_DIR/quv.PAD"
quv_start demo.log
quv_wait_for 'HJK30877          96/03/07'   # the list opens where the bar was left
quv_leave
cmp "$QUV_FIXTURES/pad/demo.PAD" "$QUV_DIR/quv.PAD" || quv_fail "the second run wrote into the pad"
[ "$(flagged)" = "9 17 20 " ] || quv_fail "Written flags on: $(flagged) after the second run"
echo "PASS"

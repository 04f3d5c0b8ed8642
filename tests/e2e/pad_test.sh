#!/usr/bin/env bash
# Reply drafts from a real session: two forum messages and a mail of the demo
# log are marked with the shipped key map; leaving writes their drafts into
# the one pad file and flags them Written in the map file, and a second run
# on the unchanged log writes nothing more. The same log in UTF-8 gives the
# same drafts in UTF-8, which the Shift-JIS pad does not take: they go to
# quv.utf-8.PAD, and the leaving line says so.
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

# mark_three: marks the two forum messages and the mail, and leaves.
mark_three() {
  quv_wait_for 'FKAIDO MES( 3)'
  quv_bar_to 9    # 021/024, the first message of room 3
  quv_mark
  quv_bar_to 17   # 009/009 in the second room
  quv_mark
  quv_bar_to 20   # the mail from HJK30877
  quv_mark
  quv_wait_for '# 2 '
  quv_leave
}

quv_start demo.log
mark_three

cmp "$QUV_FIXTURES/pad/demo.PAD" "$QUV_DIR/quv.PAD" || quv_fail "the pad file differs"
[ "$(flagged)" = "9 17 20 " ] || quv_fail "Written flags on: $(flagged)"

touch -d '2000-01-01 00:00:00' "$QUV_DIR/quv.PAD"
quv_start demo.log
quv_wait_for 'HJK30877          96/03/07'   # the list opens where the bar was left
quv_leave
cmp "$QUV_FIXTURES/pad/demo.PAD" "$QUV_DIR/quv.PAD" || quv_fail "the second run wrote into the pad"
[ "$(flagged)" = "9 17 20 " ] || quv_fail "Written flags on: $(flagged) after the second run"

iconv -f CP932 -t UTF-8 "$QUV_DIR/demo.log" >"$QUV_DIR/utf8.log"
touch -d '1996-03-08 12:00:00' "$QUV_DIR/utf8.log"
QUV_STDOUT="$QUV_DIR/out" quv_start utf8.log
mark_three
cmp "$QUV_FIXTURES/pad/demo.PAD" "$QUV_DIR/quv.PAD" || quv_fail "UTF-8 drafts went into the Shift-JIS pad"
iconv -f UTF-8 -t CP932 "$QUV_DIR/quv.utf-8.PAD" | cmp "$QUV_FIXTURES/pad/demo.PAD" - ||
  quv_fail "the UTF-8 pad is not the Shift-JIS drafts in UTF-8"
grep -qF 'quv.PAD には sjis の下書きがあるので、utf-8 の下書きは quv.utf-8.PAD に書きます' "$QUV_DIR/out" ||
  quv_fail "no word of the pad in another encoding: $(cat "$QUV_DIR/out")"
echo "PASS"

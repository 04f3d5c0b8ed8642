#!/usr/bin/env bash
# Files that are not what they seem: a FIFO at the pad name, a link at the
# pad name, a FIFO and a link to /dev/zero as the user's quv.CFG and quv.KEY, a FIFO at the map file's
# name, and a map file whose header was damaged. quv never hangs, never
# writes through a link, keeps every draft pending that did not reach a pad,
# and says why on a quv: line.
source "$(dirname "$0")/lib.sh"

# leave_with STATUS WHAT: q, then the exit status must be STATUS.
leave_with() {
  quv_keys q
  [ "$(quv_wait_exit 20)" = "$1" ] || quv_fail "$2: exit status is not $1"
}

quv_setup
cp "$QUV_SOURCE/data/demo.log" "$QUV_DIR/"
cd "$QUV_DIR"
touch -d '1996-03-08 12:00:00' demo.log
quv_start demo.log
quv_wait_for '021/024   TRM45120'
leave_with 0 "the first run"
drafts=$(quv_mark_messages demo.QUV 0x100)
cp demo.QUV marked.QUV

# A FIFO at the pad name: refused at once, never written to or waited on.
mkfifo quv.PAD
QUV_STDOUT=out quv_start demo.log
quv_wait_for '021/024   TRM45120'
leave_with 1 "FIFO pad"
grep -qF 'PAD file "quv.PAD" can not open.' out || quv_fail "FIFO pad: no pad message"
quv_shows 'quv: pad file quv.PAD: not a regular file' || quv_fail "FIFO pad: no reason"
[ -z "$(quv_flagged demo.QUV 0x400)" ] || quv_fail "FIFO pad: drafts flagged Written"
[ "$(quv_flagged demo.QUV 0x80 | wc -w)" = "$drafts" ] || quv_fail "FIFO pad: marks lost"
[ -p quv.PAD ] || quv_fail "FIFO pad: the FIFO was replaced"
rm quv.PAD

# A link at the pad name: its target is never written, nor cut.
printf 'keep me' >victim
ln -s victim quv.PAD
quv_start demo.log
quv_wait_for '021/024   TRM45120'
leave_with 1 "linked pad"
quv_shows 'quv: pad file quv.PAD: not a regular file' || quv_fail "linked pad: no reason"
[ "$(cat victim)" = 'keep me' ] || quv_fail "linked pad: the target changed"
[ -z "$(quv_flagged demo.QUV 0x400)" ] || quv_fail "linked pad: drafts flagged Written"
rm quv.PAD

# The user's own quv.CFG a FIFO, quv.KEY a link to /dev/zero: start-up says
# which cannot be read and ends, instead of hanging or taking the shipped files.
mkdir -p .config/quv
mkfifo .config/quv/quv.CFG
quv_start demo.log
[ "$(quv_wait_exit)" = 1 ] || quv_fail "FIFO quv.CFG: exit status is not 1"
quv_shows 'quv.CFG: cannot be read: not a regular file' || quv_fail "FIFO quv.CFG: no reason"
rm .config/quv/quv.CFG
ln -s /dev/zero .config/quv/quv.KEY
quv_start demo.log
[ "$(quv_wait_exit)" = 1 ] || quv_fail "/dev/zero quv.KEY: exit status is not 1"
quv_shows 'quv.KEY: cannot be read: not a regular file' || quv_fail "/dev/zero quv.KEY: no reason"
rm .config/quv/quv.KEY

# A FIFO at the map file's name: the log is still shown, two lines say why,
# and the FIFO stays.
mv demo.QUV saved.QUV
mkfifo demo.QUV
quv_start demo.log
quv_wait_for '021/024   TRM45120'
leave_with 0 "FIFO map"
quv_shows 'demo.QUV: the map file is not a regular file' || quv_fail "FIFO map: no reason"
quv_shows 'will not be kept' || quv_fail "FIFO map: no word that marks are not kept"
[ -p demo.QUV ] || quv_fail "FIFO map: the FIFO was replaced"
rm demo.QUV

# A damaged header (a zero stamp, then a reserved bit): one line, a fresh
# analysis, and every mark back on its entry.
for damage in stamp reserved; do
  cp marked.QUV demo.QUV
  python3 - demo.QUV "$damage" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
if sys.argv[2] == "stamp":
    data[0:4] = bytes(4)
else:
    data[5] = 1
open(sys.argv[1], "wb").write(data)
PY
  QUV_STDOUT=out quv_start demo.log
  quv_wait_for '021/024   TRM45120'
  leave_with 0 "damaged $damage"
  quv_shows "demo.QUV: the map file's header" || quv_fail "damaged $damage: no line"
  grep -qF '解析終了' out || quv_fail "damaged $damage: no fresh analysis"
  [ "$(quv_flagged demo.QUV 0x100)" = "$(quv_flagged marked.QUV 0x100)" ] ||
    quv_fail "damaged $damage: the exclamation mark moved or went"
  [ "$(quv_flagged demo.QUV 0x80)" = "$(quv_flagged marked.QUV 0x80)" ] ||
    quv_fail "damaged $damage: reply marks lost"
  rm quv.PAD
done
echo PASS

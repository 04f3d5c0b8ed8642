#!/usr/bin/env bash
# quv under the limits a user's machine sets: a file-size limit (ulimit -f)
# while the drafts are written and while the map file is saved, too few file
# descriptors for the terminal, a log that grows past 4 GiB while it is open
# (a sparse file), and SIGTERM just as the first map file is saved. Nothing
# may be torn or left behind, and each failure ends with a quv: line and
# status 1.
source "$(dirname "$0")/lib.sh"

temporaries() { ls -a | grep -E '^demo\.QUV\..{6}$' || true; }

quv_setup
cp "$QUV_SOURCE/data/demo.log" "$QUV_DIR/"
cd "$QUV_DIR"
touch -d '1996-03-08 12:00:00' demo.log

quv_start demo.log
quv_wait_for '021/024   TRM45120'
quv_keys q
[ "$(quv_wait_exit)" = 0 ] || quv_fail "the first run did not end with status 0"
drafts=$(quv_mark_messages demo.QUV)
((drafts > 10)) || quv_fail "the demo log has only $drafts messages"
cp demo.QUV marked.QUV

# A file-size limit of 4 KiB while the drafts are written: the drafts that fit,
# each whole, flagged Written; the rest pending; the reason; status 1.
QUV_PREFIX='ulimit -f 4' QUV_STDOUT=out quv_start demo.log
quv_wait_for '021/024   TRM45120'
quv_keys q
[ "$(quv_wait_exit)" = 1 ] || quv_fail "size limit: exit status is not 1"
quv_shows 'quv: pad file quv.PAD: File too large' || quv_fail "size limit: no reason"
grep -qF 'PAD file "quv.PAD" can not open.' out || quv_fail "size limit: no pad message"
written=$(quv_flagged demo.QUV 0x480 | wc -w)
[ "$(grep -c '^/POST' quv.PAD)" = "$written" ] || quv_fail "size limit: $(grep -c '^/POST' quv.PAD) drafts in the pad, $written flagged"
((written > 0 && written < drafts)) || quv_fail "size limit: $written of $drafts drafts written"
[ "$(tail -c 7 quv.PAD | od -An -c | tr -d ' ')" = '/POST\r\n' ] || quv_fail "size limit: the pad ends inside a draft"
[ -z "$(temporaries)" ] || quv_fail "size limit: a temporary was left: $(temporaries)"
# Without the limit the rest follows, each draft once.
QUV_STDOUT=out quv_start demo.log
quv_wait_for '021/024   TRM45120'
quv_keys q
[ "$(quv_wait_exit)" = 0 ] || quv_fail "after the size limit: exit status is not 0"
all=$(quv_flagged demo.QUV 0x480 | wc -w)
((all > written)) || quv_fail "after the size limit: no more drafts written"
[ "$(grep -c '^/POST' quv.PAD)" = "$all" ] || quv_fail "after the size limit: not $all drafts"

# A limit below the map file's size: the first save fails with its reason,
# before the screen; the old map file stays whole and no temporary is left.
cp marked.QUV demo.QUV
printf '\r\n' >>demo.log   # a line after the map's end: analysed on and saved at once
QUV_PREFIX='ulimit -f 0' quv_start demo.log
[ "$(quv_wait_exit)" = 1 ] || quv_fail "map size limit: exit status is not 1"
quv_shows 'demo.QUV: the map file cannot be saved: File too large' || quv_fail "map size limit: no reason"
cmp -s demo.QUV marked.QUV || quv_fail "map size limit: the old map file changed"
[ -z "$(temporaries)" ] || quv_fail "map size limit: a temporary was left: $(temporaries)"

# Too few file descriptors for the terminal: the limit is named, status 1.
QUV_PREFIX='ulimit -n 4' quv_start demo.log
[ "$(quv_wait_exit)" = 1 ] || quv_fail "ulimit -n 4: exit status is not 1"
quv_shows 'quv: the terminal cannot be set up: Too many open files' || quv_fail "ulimit -n 4: wrong reason"
QUV_PREFIX='ulimit -n 5' quv_start demo.log
[ "$(quv_wait_exit)" = 1 ] || quv_fail "ulimit -n 5: exit status is not 1"
quv_shows 'quv: the terminal cannot be set up for full-screen mode: Too many open files' ||
  quv_fail "ulimit -n 5: wrong reason"

# A log of 4 GiB less 200 bytes (a hole after the demo text) whose map file
# covers it, grown past 4 GiB while it is open: the reload says so and adds
# nothing; leaving saves the map as it was.
rm -f quv.PAD
cp marked.QUV demo.QUV
size=$((4 * 1024 * 1024 * 1024 - 200))
truncate -s "$size" demo.log
python3 - demo.QUV "$size" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
struct.pack_into("<I", data, len(data) - 4, int(sys.argv[2]))   # the end of the log moves to the hole's end
for k in range(16, len(data), 8):                                # no drafts this time
    struct.pack_into("<I", data, k, struct.unpack_from("<I", data, k)[0] & ~0x80)
open(sys.argv[1], "wb").write(data)
PY
touch -d '1996-03-08 12:00:00' demo.log
cp demo.QUV big.QUV
quv_start demo.log
quv_wait_for '021/024   TRM45120'
printf 'FORUM>SAY\r\n%.0s' $(seq 30) >>demo.log
quv_keys R
quv_wait_for 'ログが 4 GiB に達しました。続きは読めません'
quv_keys q
[ "$(quv_wait_exit)" = 0 ] || quv_fail "4 GiB: exit status is not 0"
[ "$(od -An -v -tu4 -j16 demo.QUV | tr -s ' \n' ' ')" = "$(od -An -v -tu4 -j16 big.QUV | tr -s ' \n' ' ')" ] ||
  quv_fail "4 GiB: the map's records changed"
rm demo.log

# SIGTERM at any moment of the first start, the save after the analysis
# included, leaves no temporary beside the map file.
python3 - big.log <<'PY'
import sys
lines = ["ようこそNIFTY-Serveへ", "FORUM>MES 3", "- FKAIDO MES( 3):東海道を歩く                         96/03/07 -", ""]
for k in range(1, 40001):
    lines += [f"{k % 1000:03d}/999   TRM45120  旅がらす　　　　 宿場 {k}", "(03)   96/03/06 20:14", "本文", ""]
open(sys.argv[1], "wb").write(b"".join(l.encode("cp932") + b"\r\n" for l in lines))
PY
cat >term.sh <<'SH'
for try in $(seq 24); do
  rm -f big.QUV
  LANG=C.UTF-8 ./quv big.log >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '0.%03d' $((RANDOM % 150)))"
  kill -TERM "$pid" 2>/dev/null
  # It ends by itself: at once, after the save it was in, or leaving the list.
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  wait "$pid" 2>/dev/null
  ls -a | grep -E '^big\.QUV\..{6}$' >>left
done
echo done >term.done
SH
: >left
quv_session "cd $QUV_DIR && XDG_CONFIG_HOME=$QUV_DIR/.config sh term.sh; exec sleep 600"
quv_until test -s term.done || quv_fail "the SIGTERM loop did not end"
[ ! -s left ] || quv_fail "SIGTERM left temporaries: $(cat left)"
echo PASS

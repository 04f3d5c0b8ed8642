#!/usr/bin/env bash
# What a session meets while quv runs: SIGKILL while browsing (the marks of
# the session must be in the map file), SIGKILL while the drafts are written
# (the next run may write at most one batch of them twice), the log replaced
# by rename (the lock moves to the new file, a second quv is refused, and the
# marks go into the new file's map), and a log that grows while it is open,
# in chunks cut at random bytes (the map must be the one a single pass over
# the whole log gives).
source "$(dirname "$0")/lib.sh"

# The drafts one pad run writes between two syncs (pad/pad_writer.h).
batch=2048

# leave_slowly WHAT: q, with time for many drafts to be written.
leave_slowly() {
  quv_keys q
  [ "$(quv_wait_exit 60)" = 0 ] || quv_fail "$1: exit status is not 0"
}

# records MAP: the map file's records, one "word end" pair a line.
records() { od -An -v -tu4 -w8 -j16 "$1"; }

quv_setup
cp "$QUV_SOURCE/data/demo.log" "$QUV_DIR/"
cd "$QUV_DIR"
printf '%s\n' '' 0 quv.PAD '' '>' 'bye\n' 'bye\n' 'GO $F\n' 'MES $n\n' '' '' 'MAIL\n' \
  'RE $C\n' 'RE $C\n' 'RE $C\n' 'RE $C\n' 1 1 >quv.CFG
touch -d '1996-03-08 12:00:00' demo.log

# SIGKILL while browsing: the marks set a few seconds before are kept.
quv_start demo.log
quv_wait_for '021/024   TRM45120'
quv_press j 9
quv_press '!' 1
quv_press j 2
quv_press '!' 1
quv_press j 6
quv_press '!' 1
marks_saved() { [ "$(quv_flagged demo.QUV 0x100)" = "9 11 17 " ]; }
quv_until marks_saved || quv_fail "the marks never reached the map file"
kill -KILL "$(quv_pid)"
[ "$(quv_wait_exit)" = 137 ] || quv_fail "quv was not killed"
[ "$(quv_flagged demo.QUV 0x100)" = "9 11 17 " ] || quv_fail "after SIGKILL, marks on: $(quv_flagged demo.QUV 0x100)"

# The log replaced by rename while quv shows it: a grown copy moved over it.
cp demo.log new.log
cat "$QUV_SOURCE/data/demo.log" >>new.log
quv_start demo.log
quv_wait_for '021/024   TRM45120'
# Another holds the new file's lock for longer than quv's look at the name
# (a backup tool, say): quv looks again rather than giving the log up.
flock new.log sleep 3 &
holder=$!
mv new.log demo.log
wait "$holder"
# The lock follows the name within a few seconds...
quv_until sh -c '! flock -n demo.log true' || quv_fail "the lock did not follow the renamed log"
# ...so a second quv is refused and touches nothing.
cp demo.QUV before.QUV
quv_tmux new-session -d -s two -x 80 -y 25 \
  "cd $QUV_DIR && XDG_CONFIG_HOME=$QUV_DIR/.config ./quv demo.log 2>second.err; echo \$? >second.status; exec sleep 600"
quv_until test -s second.status || quv_fail "the second quv did not end"
[ "$(cat second.status)" = 1 ] || quv_fail "the second quv did not end with 1"
grep -qF 'the log is open in another quv' second.err || quv_fail "second: $(cat second.err)"
quv_press j 12
quv_press '!' 1
quv_leave
quv_shows 'demo.log: the log was replaced while quv ran' || quv_fail "no line on the renamed log"
[ "$(records demo.QUV | tail -1 | awk '{print $2}')" = "$(stat -c %s demo.log)" ] ||
  quv_fail "the map file is not the new log's"
[ "$(quv_flagged demo.QUV 0x100)" = "9 11 12 17 " ] || quv_fail "after the rename, marks on: $(quv_flagged demo.QUV 0x100)"

# A log that grows in six chunks cut at random bytes, read by reloads and by a
# start on the grown log: its map is the map of one pass over the whole log.
whole="$QUV_SOURCE/data/demo.log"
seed=$RANDOM
# The first cut comes after the welcome line, so the list always has a row to show.
read -r -a cuts < <(python3 -c "
import random
data = open('$whole', 'rb').read()
first = data.index(b'\\r\\n', data.index('ようこそ'.encode('cp932'))) + 2
random.seed($seed)
print(*sorted(random.sample(range(first, len(data)), 5)), len(data))")
notice_gone() { ! quv_shows '新しいエントリ'; }
list_up() { ! quv_blank; }
head -c "${cuts[0]}" "$whole" >grown.log
quv_start grown.log
quv_wait_for '＝＝＝ ログイン' 10
from=${cuts[0]}
for k in 1 2 3 4 5; do
  # head, then tail, which reads all it is given: a tail that head stopped reading
  # would end on SIGPIPE, and the test with it.
  head -c "${cuts[k]}" "$whole" | tail -c +"$((from + 1))" >>grown.log
  from=${cuts[k]}
  if ((k == 3)); then
    # One chunk is read by a start on the grown log.
    quv_leave
    quv_start grown.log
    quv_until list_up || quv_fail "the grown log was not shown"
    quv_settle
    continue
  fi
  quv_keys R
  quv_wait_for '新しいエントリ' 10
  quv_keys j
  quv_until notice_gone || quv_fail "the notice of the reload stays"
done
quv_leave
cp "$whole" once.log
quv_start once.log
quv_wait_for '＝＝＝ ログイン' 10
quv_leave
python3 - grown.QUV once.QUV <<'PY' ||
import struct, sys
def records(name):
    data = open(name, "rb").read()[16:]
    return [(w & 0x1F, e) for w, e in struct.iter_unpack("<II", data)]
sys.exit(records(sys.argv[1]) != records(sys.argv[2]))
PY
  quv_fail "grown in chunks cut at ${cuts[*]} (seed $seed): the map is not that of one pass"

# SIGKILL while the drafts of many marked messages are written: the next run
# writes every draft, and none twice but those of the batch that was cut off.
messages=12000
python3 - big.log "$messages" <<'PY'
import sys
n = int(sys.argv[2])
lines = ["ようこそNIFTY-Serveへ", "", "＞GO FKAIDO", "", "FORUM>MES 3",
         "- FKAIDO MES( 3):東海道を歩く                         96/03/07 -", ""]
for k in range(1, n + 1):
    lines += [f"{k:05d}/{n:05d} TRM45120  旅がらす　　　　 宿場 {k}", "(03)   96/03/06 20:14",
              f"　第{k}の発言です。品川から川崎まで歩いてきました。", ""]
lines += ["FORUM>OFF", ""]
open(sys.argv[1], "wb").write(b"".join(l.encode("cp932") + b"\r\n" for l in lines))
PY
touch -d '1996-03-08 12:00:00' big.log
quv_start big.log
quv_wait_for '00001/12000 TRM45120' 30
quv_leave
[ "$(quv_mark_messages big.QUV)" = "$messages" ] || quv_fail "the big log has not $messages messages"
rm -f quv.PAD
quv_start big.log
quv_wait_for '00001/12000 TRM45120' 30
pid=$(quv_pid)
quv_keys q
# Killed once a good part of the drafts is in the pad.
pad_filling() { [ "$(stat -c %s quv.PAD 2>/dev/null || echo 0)" -gt $((messages * 40)) ]; }
quv_until pad_filling || quv_fail "the drafts were never written"
kill -KILL "$pid"
[ "$(quv_wait_exit)" = 137 ] || quv_fail "the pad writer ended before the kill"
quv_start big.log
quv_wait_for '00001/12000 TRM45120' 30
leave_slowly "after the kill"
python3 - quv.PAD "$messages" "$batch" <<'PY' || quv_fail "after the kill"
import collections, sys
pad, n, batch = open(sys.argv[1], "rb").read(), int(sys.argv[2]), int(sys.argv[3])
drafts = [d for d in pad.split(b"/POST\r\n")[:-1]]
numbers = collections.Counter()
for d in drafts:
    heads = [l for l in d.split(b"\r\n") if l.startswith(b">") and b"/%05d TRM45120" % n in l]
    if len(heads) != 1:
        sys.exit(f"a draft that is not whole: {d[:80]!r}")
    numbers[int(heads[0][1:6])] += 1
missing = [k for k in range(1, n + 1) if numbers[k] == 0]
twice = sum(c - 1 for c in numbers.values())
if missing or twice > batch or not pad.endswith(b"/POST\r\n"):
    sys.exit(f"{len(missing)} drafts missing, {twice} written twice")
PY
echo PASS

#!/usr/bin/env bash
# Drafts that must never be lost: a log of 3000 marked forum messages is left
# in every way a user's session can end while its drafts are being written.
# The pane closed under quv (tmux sends SIGHUP and the kernel's hang-up
# another), SIGTERM again and again during the pad writer, a pad on /dev/full
# (refused: no regular file),
# a pad on a small full tmpfs (as root only), two quv writing one pad at
# once, and standard output into a pipe that closes early. Each time the pad
# must hold only whole drafts, in order, the map file must flag Written on
# exactly the drafts that are in the pad, and the next run must write the
# rest once. The pad of one clean run is the reference.
source "$(dirname "$0")/lib.sh"

messages=3000

# The settings: every draft into the pad named $1, no templates with a clock.
write_settings() {
  printf '%s\n' '' 0 "$1" '' '>' 'bye\n' 'bye\n' 'GO $F\n' 'MES $n\n' '' '' 'MAIL\n' \
    'RE $C\n' 'RE $C\n' 'RE $C\n' 'RE $C\n' 1 1 >"$QUV_DIR/quv.CFG"
}

# Waits until process $1 has ended.
wait_gone() {
  local deadline=$((SECONDS + 60))
  while kill -0 "$1" 2>/dev/null; do
    if ((SECONDS >= deadline)); then quv_fail "quv ($1) did not end"; fi
    sleep 0.1
  done
}

# Starts quv on $1 and waits for its title list.
open_list() {
  quv_start "$1"
  quv_wait_for 'FKAIDO MES( 3)' 30
}

# Restores the map file of $1 (default big) with every message marked, none written.
marked_map() { cp "$QUV_DIR/marked.QUV" "$QUV_DIR/${1:-big}.QUV"; }

# check PAD MAP WHAT: PAD holds the first drafts of the reference, whole and in
# order, and MAP flags Written on exactly those. Prints how many there are.
check() {
  python3 - "$QUV_DIR/ref.PAD" "$1" "$2" "$3" <<'PY' || quv_fail "$3"
import struct, sys
ref, pad, map_name, what = sys.argv[1:]
drafts = open(ref, "rb").read().split(b"/POST\r\n")[:-1]
text = open(pad, "rb").read() if pad != "-" else b""
n = text.count(b"/POST\r\n")
if text != b"".join(d + b"/POST\r\n" for d in drafts[:n]):
    sys.exit(f"{what}: the pad is not the first {n} whole drafts")
data = open(map_name, "rb").read()[16:]
words = [struct.unpack_from("<I", data, k)[0] for k in range(0, len(data), 8)]
marked = [k for k, w in enumerate(words) if w & 0x80]
written = [k for k, w in enumerate(words) if w & 0x400]
if len(marked) != len(drafts) or written != marked[:n]:
    sys.exit(f"{what}: {n} drafts in the pad, Written on {len(written)} of {len(marked)}")
print(n)
PY
}

# every_draft_once PAD: PAD holds every draft of the reference once, whole
# and in order. A run that goes on after an earlier one stopped begins with
# the forum and room lines again, so those are left out of the comparison.
every_draft_once() {
  python3 - "$QUV_DIR/ref.PAD" "$1" <<'PY'
import sys
def drafts(name):
    lines = open(name, "rb").read().split(b"\r\n")
    return [l for l in lines if l not in (b"GO FKAIDO", b"MES 3")]
sys.exit(drafts(sys.argv[1]) != drafts(sys.argv[2]))
PY
}

quv_setup
python3 - "$QUV_DIR/big.log" "$messages" <<'PY'
import sys
n = int(sys.argv[2])
lines = ["ようこそNIFTY-Serveへ", "", "＞GO FKAIDO", "", "＜街道と旅のフォーラム＞ FKAIDO", "",
         "FORUM>", "FORUM>MES 3", "- FKAIDO MES( 3):東海道を歩く                         96/03/07 -", ""]
for k in range(1, n + 1):
    lines += [f"{k:05d}/{n:05d} TRM45120  旅がらす　　　　 宿場 {k}", "(03)   96/03/06 20:14",
              f"　第{k}の発言です。品川から川崎まで歩いてきました。",
              "八ツ山橋を渡ったあたりから急に旧道らしくなって、", ""]
lines += ["FORUM>OFF", ""]
open(sys.argv[1], "wb").write(b"".join(l.encode("cp932") + b"\r\n" for l in lines))
PY
touch -d '1996-03-08 12:00:00' "$QUV_DIR/big.log"
write_settings quv.PAD

# Standard output into a pipe that closes after the first progress line: the
# messages after it fail quietly and the map file is still written.
printf 'cd %q\nexport XDG_CONFIG_HOME=%q\nLANG=C.UTF-8 ./quv big.log | head -1 >head.out\necho $? >.status\nexec sleep 600\n' \
  "$QUV_DIR" "$QUV_DIR/.config" >"$QUV_DIR/.run"
quv_session "bash -o pipefail $QUV_DIR/.run"
quv_wait_for 'FKAIDO MES( 3)' 30
quv_keys q
[ "$(quv_wait_exit 30)" = 0 ] || quv_fail "quv into a closed pipe did not end with status 0"
[ "$(stat -c %s "$QUV_DIR/big.QUV")" -gt $((16 + 8 * messages)) ] || quv_fail "the map file is not whole"

# Every message gets the reply mark.
python3 - "$QUV_DIR/big.QUV" "$QUV_DIR/marked.QUV" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
count = 0
for k in range(1, (len(data) - 16) // 8):
    if struct.unpack_from("<I", data, 16 + 8 * (k - 1))[0] & 0x1F == 13:
        struct.pack_into("<I", data, 16 + 8 * k, struct.unpack_from("<I", data, 16 + 8 * k)[0] | 0x80)
        count += 1
open(sys.argv[2], "wb").write(data)
print(count, file=open(sys.argv[2] + ".count", "w"))
PY
[ "$(cat "$QUV_DIR/marked.QUV.count")" = "$messages" ] || quv_fail "the log gave $(cat "$QUV_DIR/marked.QUV.count") messages"

# The reference: one clean run.
marked_map
open_list big.log
quv_keys q
[ "$(quv_wait_exit 60)" = 0 ] || quv_fail "the clean run did not end with status 0"
mv "$QUV_DIR/quv.PAD" "$QUV_DIR/ref.PAD"
[ "$(grep -c '^/POST' "$QUV_DIR/ref.PAD")" = "$messages" ] || quv_fail "the clean run wrote no $messages drafts"

# The pane closes under quv.
marked_map
open_list big.log
pid=$(quv_pid)
quv_tmux kill-session -t quv
wait_gone "$pid"
# The hang-up only asks to leave: the pad writer and the save still finish.
[ "$(check "$QUV_DIR/quv.PAD" "$QUV_DIR/big.QUV" "pane closed")" = "$messages" ] ||
  quv_fail "the closed pane cut the drafts short"
open_list big.log
quv_keys q
[ "$(quv_wait_exit 60)" = 0 ] || quv_fail "the run after the closed pane did not end with status 0"
every_draft_once "$QUV_DIR/quv.PAD" || quv_fail "after the closed pane the drafts are not each written once"

# SIGTERM again and again while the drafts are written.
marked_map
rm "$QUV_DIR/quv.PAD"
open_list big.log
pid=$(quv_pid)
kill -TERM "$pid"
for _ in $(seq 20); do kill -TERM "$pid" 2>/dev/null || break; sleep 0.005; done
wait_gone "$pid"
status=$(quv_wait_exit)
# A signal after the map file is saved may still end quv the usual way.
[ "$status" = 0 ] || [ "$status" = 143 ] || quv_fail "SIGTERM: exit status $status"
[ "$(check "$QUV_DIR/quv.PAD" "$QUV_DIR/big.QUV" "SIGTERM")" = "$messages" ] ||
  quv_fail "SIGTERM cut the drafts short"

# The pad on /dev/full, a device and no file: nothing is flagged, the
# message and the reason, status 1.
marked_map
write_settings /dev/full
QUV_STDOUT="$QUV_DIR/out" open_list big.log
quv_keys q
[ "$(quv_wait_exit 30)" = 1 ] || quv_fail "/dev/full: exit status is not 1"
grep -qF 'PAD file "/dev/full" can not open.' "$QUV_DIR/out" || quv_fail "/dev/full: no pad message"
quv_shows 'quv: pad file /dev/full: not a regular file' || quv_fail "/dev/full: no reason"
[ "$(check - "$QUV_DIR/big.QUV" "/dev/full")" = 0 ] || quv_fail "/dev/full: drafts flagged"

# A small tmpfs that fills up half way: the drafts that fit, and the rest on
# the next run once there is room.
if [ "$(id -u)" = 0 ] && mkdir "$QUV_DIR/small" && mount -t tmpfs -o size=256k tmpfs "$QUV_DIR/small" 2>/dev/null; then
  trap 'umount "$QUV_DIR/small" 2>/dev/null || true; quv_cleanup' EXIT
  marked_map
  write_settings small/quv.PAD
  open_list big.log
  quv_keys q
  [ "$(quv_wait_exit 30)" = 1 ] || quv_fail "full tmpfs: exit status is not 1"
  n=$(check "$QUV_DIR/small/quv.PAD" "$QUV_DIR/big.QUV" "full tmpfs")
  ((n > 0 && n < messages)) || quv_fail "full tmpfs: $n drafts written"
  mount -o remount,size=8m "$QUV_DIR/small"
  open_list big.log
  quv_keys q
  [ "$(quv_wait_exit 60)" = 0 ] || quv_fail "tmpfs with room: exit status is not 0"
  every_draft_once "$QUV_DIR/small/quv.PAD" || quv_fail "tmpfs: drafts lost or written twice"
  umount "$QUV_DIR/small"
else
  echo "SKIP full tmpfs: needs root and tmpfs mounts"
fi

# Two quv on two copies of the log write one pad at the same moment: one
# writer's drafts follow the other's, none lost or mixed.
write_settings "$QUV_DIR/shared.PAD"
cp -p "$QUV_DIR/big.log" "$QUV_DIR/big2.log"
marked_map big
marked_map big2
open_list big.log
sed 's/ big\.log/ big2.log/; s/\.status/.status2/' "$QUV_DIR/.run" >"$QUV_DIR/.run2"
quv_tmux new-session -d -s quv2 -x 80 -y 25 "sh $QUV_DIR/.run2"
deadline=$((SECONDS + 30))
until quv_tmux capture-pane -p -t quv2 | grep -qF 'FKAIDO MES( 3)'; do
  ((SECONDS < deadline)) || quv_fail "the second quv never showed its list"
  sleep 0.1
done
quv_keys q
quv_tmux send-keys -t quv2 q
[ "$(quv_wait_exit 60)" = 0 ] || quv_fail "two writers: the first did not end with status 0"
deadline=$((SECONDS + 60))
until [ -s "$QUV_DIR/.status2" ]; do
  ((SECONDS < deadline)) || quv_fail "two writers: the second did not end"
  sleep 0.1
done
[ "$(cat "$QUV_DIR/.status2")" = 0 ] || quv_fail "two writers: the second did not end with status 0"
cat "$QUV_DIR/ref.PAD" "$QUV_DIR/ref.PAD" | cmp -s - "$QUV_DIR/shared.PAD" ||
  quv_fail "two writers: the shared pad is not both runs' drafts, one after the other"
echo "PASS"

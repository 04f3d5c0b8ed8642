#!/usr/bin/env bash
# The map file against what a careful user's machine meets: quv killed while
# browsing a grown log, a second quv on the same log, a link planted at the
# old temporary name, a log cut short, another log sharing the map file name,
# and a log in a read-only directory. Marks are the exclamation marks (0x100)
# of the shipped key map, which no draft touches.
source "$(dirname "$0")/lib.sh"

# marked FILE: the entries whose exclamation mark is set in the map file.
marked() { quv_flagged "$1" 0x100; }

# last_end FILE: the end of the map file's last record.
last_end() { od -An -v -tu4 -w8 -j16 "$1" | tail -1 | awk '{print $2}'; }

# the pid of the quv running in the pane

quv_setup
cp "$QUV_SOURCE/data/demo.log" "$QUV_SOURCE/data/quv.CFG" "$QUV_DIR/"
cd "$QUV_DIR"
touch -d '1996-03-08 12:00:00' demo.log
printf 'keep me\n' >victim
ln -s victim demo.QUV.new   # the fixed temporary name older versions wrote through

# Marks on two messages, saved when leaving; the planted link is left alone.
quv_start demo.log
quv_wait_for 'FKAIDO MES( 3)'
quv_press j 9
quv_press '!' 1
quv_press j 8
quv_press '!' 1
quv_wait_for '!009/009'
quv_leave
[ "$(marked demo.QUV)" = "9 17 " ] || quv_fail "marks on: $(marked demo.QUV)"
[ "$(cat victim)" = 'keep me' ] && [ -L demo.QUV.new ] || quv_fail "the link's target was written"
[ -z "$(ls -a | grep -E '^demo\.QUV\..{6}$' || true)" ] || quv_fail "a temporary file was left"

# The log grows; quv analyses the new part, saves at once, and is killed
# while browsing: the marks and the new entries are in the map file.
cat "$QUV_SOURCE/data/demo.log" >>demo.log
touch -d '1996-03-09 12:00:00' demo.log
quv_start demo.log
quv_wait_for 'GDX53089'
kill -KILL "$(quv_pid)"
[ "$(quv_wait_exit)" = 137 ] || quv_fail "quv was not killed"
[ "$(marked demo.QUV)" = "9 17 " ] || quv_fail "after SIGKILL, marks on: $(marked demo.QUV)"
[ "$(last_end demo.QUV)" = "$(stat -c %s demo.log)" ] || quv_fail "the grown part is not in the map"

# A second quv on the same log says so, ends with 1 and touches nothing.
cp demo.QUV saved.QUV
quv_start demo.log
quv_wait_for 'GDX53089'
quv_tmux new-session -d -s two -x 80 -y 25 \
  "cd $QUV_DIR && ./quv demo.log 2>second.err; echo \$? >second.status; exec sleep 600"
for _ in $(seq 100); do [ -s second.status ] && break; sleep 0.1; done
[ "$(cat second.status)" = 1 ] || quv_fail "the second quv did not end with 1"
grep -qF 'demo.log: the log is open in another quv' second.err || quv_fail "second: $(cat second.err)"
cmp -s demo.QUV saved.QUV || quv_fail "the second quv changed the map file"
quv_leave

# The log is cut back to its first session: the map is dropped with one line
# and the marks inside what is left come back.
head -c "$(stat -c %s "$QUV_SOURCE/data/demo.log")" demo.log >cut && mv cut demo.log
touch -d '1996-03-10 12:00:00' demo.log
quv_start demo.log
quv_wait_for 'GDX53089'
quv_leave
quv_shows 'demo.QUV: the log is shorter than its map file says' || quv_fail "no line on the cut log"
[ "$(marked demo.QUV)" = "9 17 " ] || quv_fail "after the cut, marks on: $(marked demo.QUV)"

# Another log under another extension shares demo.QUV: the same sessions
# after one more line. It is analysed for itself, not shown through
# demo.log's index, even though it is older than the map file.
{ printf 'OTHER\r\n'; cat "$QUV_SOURCE/data/demo.log"; } >demo.txt
touch -d '1990-01-01 00:00:00' demo.txt
quv_start demo.txt
quv_wait_for 'OTHER'
quv_leave
quv_shows 'demo.QUV: an entry' || quv_fail "no line on the map of another log"
[ "$(last_end demo.QUV)" = "$(stat -c %s demo.txt)" ] || quv_fail "demo.txt was not analysed"

# A log in a read-only directory is still shown, once warned; its drafts are
# still written. Needs a read-only bind mount when running as root.
mkdir ro
cp "$QUV_SOURCE/data/demo.log" ro/
touch -d '1996-03-08 12:00:00' ro/demo.log
if [ "$(id -u)" = 0 ]; then
  if ! mount --bind ro ro 2>/dev/null || ! mount -o remount,bind,ro ro 2>/dev/null; then
    umount ro 2>/dev/null || true
    echo "PASS (read-only directory skipped: no bind mount)"
    exit 0
  fi
  trap 'umount "$QUV_DIR/ro" 2>/dev/null || true; quv_cleanup' EXIT
else
  chmod a-w ro
  trap 'chmod u+w "$QUV_DIR/ro"; quv_cleanup' EXIT
fi
rm -f quv.PAD
quv_start ro/demo.log
quv_wait_for 'FKAIDO MES( 3)'
quv_press j 9
quv_press r 1
quv_wait_for '#021/024'
quv_leave
quv_shows 'ro/demo.QUV: the map file cannot be written' || quv_fail "no warning on the read-only map"
quv_shows 'will not be kept' || quv_fail "no word that marks are not kept"
[ -s quv.PAD ] || quv_fail "no draft was written"
[ "$(ls ro)" = demo.log ] || quv_fail "something was made in the read-only directory: $(ls ro)"
echo PASS

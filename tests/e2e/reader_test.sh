#!/usr/bin/env bash
# Finding things with the shipped key map: a search, a comment followed to
# the message it answers and back, a mark, and a reload after the log grew;
# the map file then holds the mark, the whole log and the bar's entry.
source "$(dirname "$0")/lib.sh"
: "${QUV_SOURCE:?QUV_SOURCE must name the source tree}"

quv_setup
# The log at first: the demo log's first connection; later the rest of it.
python3 - "$QUV_SOURCE/data/demo.log" "$QUV_DIR" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
welcome = data.find('ようこそNIFTY SERVE'.encode('cp932'))
cut = data.rfind(b'\n', 0, welcome) + 1
open(sys.argv[2] + '/LOG', 'wb').write(data[:cut])
open(sys.argv[2] + '/REST', 'wb').write(data[cut:])
PY
touch -d '2000-01-01 00:00:00' "$QUV_DIR/LOG"

# Waits until the bar's row shows TEXT.
wait_bar_on() {
  local deadline=$((SECONDS + 10)) row
  for (( ; ; )); do
    row=$(quv_bar_row)
    if [ -n "$row" ] && grep -qF -- "$1" <<<"$(quv_row "$row")"; then return 0; fi
    if ((SECONDS >= deadline)); then quv_fail "the bar is on '$(quv_row "${row:-0}")', not on $1"; fi
    sleep 0.05
  done
}

# Types a search: the key, the pattern, Enter, each after the one before shows.
search() {
  local deadline=$((SECONDS + 10))
  quv_keys "$1"
  until [ "$(quv_row 24)" = "$1" ]; do
    if ((SECONDS >= deadline)); then quv_fail "no prompt on the bottom row"; fi
    sleep 0.05
  done
  quv_keys "$2"
  quv_wait_for "$1$2"
  quv_keys Enter
}

# Succeeds when the map file's last record ends where the log ends.
map_reaches_end() {
  python3 - "$QUV_DIR/LOG" "$QUV_DIR/LOG.QUV" <<'PY'
import struct, sys
log, raw = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
sys.exit(0 if len(raw) > 16 and struct.unpack_from('<I', raw, len(raw) - 4)[0] == len(log) else 1)
PY
}

quv_start LOG
quv_wait_for 'ATZ'
wait_bar_on 'ATZ'

search / '六郷'
wait_bar_on '022/024'
quv_keys c
wait_bar_on '021/024'
quv_keys '!'
quv_wait_for '!021/024'
quv_keys u
wait_bar_on '022/024'

# Nothing found: the bar stays and the bottom row says so.
search / 'quvquv'
quv_wait_for '見つかりません'
wait_bar_on '022/024'

cat "$QUV_DIR/REST" >>"$QUV_DIR/LOG"
touch -d '2000-01-02 00:00:00' "$QUV_DIR/LOG"
map_reaches_end && quv_fail "the map file reached the grown log before the reload"
quv_keys R
quv_wait_for '新しいエントリ'
wait_bar_on '＝＝＝ ログイン'
map_reaches_end || quv_fail "the reload did not save the map file"

quv_keys Escape
[ "$(quv_wait_exit 20)" = 0 ] || quv_fail "exit status is not 0"

python3 - "$QUV_DIR/LOG" "$QUV_DIR/LOG.QUV" <<'PY' || quv_fail "the map file is not as expected"
import struct, sys
log = open(sys.argv[1], 'rb').read()
raw = open(sys.argv[2], 'rb').read()
stamp, _, view, _ = struct.unpack_from('<4I', raw)
records = [struct.unpack_from('<2I', raw, 16 + 8 * k) for k in range((len(raw) - 16) // 8)]
words = [w for w, _ in records]
ends = [e for _, e in records]

def entry_at(text):
    start = log.find(text.encode('cp932'))
    return ends.index(start) + 1

assert ends[-1] == len(log) and words[-1] & 0x1F == 18, "the map does not reach the log's end"
m21, m22 = entry_at('021/024'), entry_at('022/024')
assert words[m21] & 0x100, "message 21 lost its ! mark"
assert not words[m22] & 0x100, "message 22 has a ! mark"
assert view & 0xFFFF == entry_at('ようこそNIFTY SERVE'), "the bar entry is %d" % (view & 0xFFFF)
PY
echo PASS

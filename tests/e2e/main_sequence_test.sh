#!/usr/bin/env bash
# The main sequence across runs: a new log is analysed and its map file
# written; an unchanged log is shown from its map file without an analysis
# and without a save; so is a log whose time alone changed; a log that grew
# by a whole line is analysed again.
source "$(dirname "$0")/lib.sh"

analysing='ログの解析中'

map_size() { stat -c %s "$QUV_DIR/LOG.QUV"; }
# The map file's inode: a save replaces the file, so a new inode is a save.
map_inode() { stat -c %i "$QUV_DIR/LOG.QUV"; }

quv_setup
printf 'ABC\r\nDEF\r\n' >"$QUV_DIR/LOG"
touch -d '2000-01-01 00:00:00' "$QUV_DIR/LOG"

run_log
quv_wait_for "$analysing"
[ -f "$QUV_DIR/LOG.QUV" ] || quv_fail "no map file was written"
size=$(map_size)
((size >= 24 && (size - 16) % 8 == 0)) || quv_fail "map file of $size bytes"
inode=$(map_inode)

run_log
if quv_shows "$analysing"; then quv_fail "an unchanged log was analysed again"; fi
[ "$(map_inode)" = "$inode" ] || quv_fail "an unchanged map file was saved again"

touch -d tomorrow "$QUV_DIR/LOG"
run_log
if quv_shows "$analysing"; then quv_fail "a touched log was analysed again"; fi
[ "$(map_inode)" = "$inode" ] || quv_fail "the map file of a touched log was saved again"

printf 'GHI\r\n' >>"$QUV_DIR/LOG"
run_log
quv_wait_for "$analysing"
[ "$(map_size)" = "$size" ] || quv_fail "the grown log's map changed its size"
[ "$(map_inode)" != "$inode" ] || quv_fail "the grown log's map file was not saved"
echo "PASS"

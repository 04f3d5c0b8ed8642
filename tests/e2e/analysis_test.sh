#!/usr/bin/env bash
# The analysis seen from outside: quv analyses a log on its first start,
# prints its progress on standard output (into a file: in the locale's
# character set, C.UTF-8 unless QUV_LANG names another, or as Shift-JIS
# bytes where that set has no Japanese), and writes a map file with one
# record per boundary; a second start on the unchanged log analyses nothing.
source "$(dirname "$0")/lib.sh"
: "${QUV_FIXTURES:?QUV_FIXTURES must name the test fixtures}"

charset=$(LANG=${QUV_LANG:-C.UTF-8} LC_ALL= locale charmap 2>/dev/null)
if [ -n "${QUV_LANG:-}" ] && [ "$QUV_LANG" != C ] && [ "$charset" = ANSI_X3.4-1968 ]; then
  echo "analysis: the locale $QUV_LANG is not installed (LOCPATH=${LOCPATH:-})" >&2
  exit 1
fi
case $charset in
  UTF-8 | EUC-JP) ;;
  *) charset=CP932 ;;
esac
# Text as the messages show it: `shown TEXT` from UTF-8, `shown_log` from the log's CP932.
shown() { printf '%s' "$1" | iconv -f UTF-8 -t "$charset"; }
shown_log() { iconv -f CP932 -t "$charset"; }

# line_start N: the byte offset at which line N (from 1) of LOG begins.
line_start() {
  LC_ALL=C awk -v n="$1" 'NR < n { offset += length($0) + 1 } END { print offset + 0 }' \
    "$QUV_DIR/LOG"
}

# The records of the map file as "word end" lines.
records() { od -A n -t u4 -v -w8 -j 16 "$QUV_DIR/LOG.QUV" | awk '{ print $1, $2 }'; }

quv_setup
cp "$QUV_FIXTURES/analysis/normal.log" "$QUV_DIR/LOG"
touch -d '1996-03-07 12:00:00' "$QUV_DIR/LOG"

run_log "$QUV_DIR/first.out"
{
  shown 'ログの解析中...(解析エンジン Version 1.53)'; echo
  sed -n 14p "$QUV_DIR/LOG" | tr -d '\r' | shown_log
  echo '- PATIO -'
  shown '解析終了'; echo
} >"$QUV_DIR/first.expected"
cmp -s "$QUV_DIR/first.out" "$QUV_DIR/first.expected" ||
  quv_fail "progress lines ($charset): $(iconv -f "$charset" -t UTF-8 <"$QUV_DIR/first.out" | tr '\n' '|')"

# Line numbers and kinds of the boundaries: login, three notices, a service
# move, a conference room, its header, two messages, a comment, PATIO,
# logout, and the end of the log after line 33.
expected=""
for pair in 1:1 4:19 5:19 7:19 8:2 9:5 14:12 15:13 19:13 31:17 32:6 33:11 34:18; do
  expected+="${pair#*:} $(line_start "${pair%%:*}")"$'\n'
done
[ "$(records)" = "${expected%$'\n'}" ] || quv_fail "map records: $(records | tr '\n' '|')"
header=$(od -A n -t u4 -N 16 "$QUV_DIR/LOG.QUV" | awk '{ print ($1 != 0), $2, $4 }')
[ "$header" = "1 0 0" ] || quv_fail "map file header: $header"
cp "$QUV_DIR/LOG.QUV" "$QUV_DIR/first.QUV"

run_log "$QUV_DIR/second.out"
if grep -q "$(shown '解析')" "$QUV_DIR/second.out"; then
  quv_fail "an unchanged log was analysed again"
fi
[ "$(records)" = "${expected%$'\n'}" ] || quv_fail "the second start changed the records"
echo "PASS"

#!/usr/bin/env bash
# The analysis seen from outside: quv analyses a log on its first start,
# prints its progress on standard output, and writes a map file with one
# record per boundary; a second start on the unchanged log analyses nothing.
source "$(dirname "$0")/lib.sh"
: "${QUV_FIXTURES:?QUV_FIXTURES must name the test fixtures}"

sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }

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
  sjis 'ログの解析中...(解析エンジン Version 1.53)'; echo
  sed -n 14p "$QUV_DIR/LOG" | tr -d '\r'
  echo '- PATIO -'
  sjis '解析終了'; echo
} >"$QUV_DIR/first.expected"
cmp -s "$QUV_DIR/first.out" "$QUV_DIR/first.expected" ||
  quv_fail "progress lines: $(iconv -f CP932 -t UTF-8 <"$QUV_DIR/first.out" | tr '\n' '|')"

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
if grep -q "$(sjis '解析')" "$QUV_DIR/second.out"; then
  quv_fail "an unchanged log was analysed again"
fi
[ "$(records)" = "${expected%$'\n'}" ] || quv_fail "the second start changed the records"
echo "PASS"

#!/usr/bin/env bash
# Text out of quv. --list, --print and --mbox on the demo log and on a
# generated one: the rows and texts in the locale's set (UTF-8 in a locale
# without Japanese too), whole lines, numbers outside the log refused, and the
# mbox read back by Python's mailbox module: one mail per message, the dates,
# the threads, the From lines quoted. Then the browser's pipe in tmux: the
# entry under the bar reaches `cat > file` whole, a key brings the list back,
# a failing command's status is shown, the copy reaches tmux's clipboard, and
# a mark set just before a command survives the command killing quv.
source "$(dirname "$0")/lib.sh"
: "${QUV_SOURCE:?QUV_SOURCE must name the source tree}"

quv_setup
cp "$QUV_SOURCE/data/demo.log" "$QUV_DIR/"
python3 "$QUV_FIXTURES/export/make_log.py" 300 >"$QUV_DIR/gen.log"
touch -d '1996-04-10 12:00:00' "$QUV_DIR/demo.log" "$QUV_DIR/gen.log"
cd "$QUV_DIR"
export LANG=C.UTF-8

# --list: one row per entry but the end of the log, numbered from 0; the
# analysis's lines go to standard error and the map file is saved.
./quv --list demo.log >list.txt 2>list.err || quv_fail "--list failed"
[ -s demo.QUV ] || quv_fail "--list saved no map file"
grep -qF '解析終了' list.err || quv_fail "the analysis's lines are not on standard error"
[ "$(wc -l <list.txt)" = 55 ] || quv_fail "--list gave $(wc -l <list.txt) rows"
[ "$(cut -f1 list.txt | tr '\n' ' ')" = "$(seq -s ' ' 0 54) " ] || quv_fail "rows not numbered 0-54"
[ "$(grep 箱根 list.txt)" = $'12\t 024/024   BQE11458 こまどり　　　　  箱根越えの服装' ] ||
  quv_fail "the 箱根 row: $(grep 箱根 list.txt)"
if grep -q '\[EOF\]' list.txt; then quv_fail "--list shows the end-of-log row"; fi
LANG=C ./quv --list demo.log 2>/dev/null | cmp - list.txt || quv_fail "--list in the C locale is no UTF-8"

# --print: every entry, one after the other, is the whole log as read.
./quv --print 0-54 demo.log >all.txt || quv_fail "--print 0-54 failed"
iconv -f CP932 -t UTF-8 demo.log | tr -d '\r' | cmp - all.txt || quv_fail "--print 0-54 is not the log"
./quv --print 10,20 demo.log >two.txt
[ "$(head -1 two.txt)" = '022/024   HJK30877  ちどり　　　　　  Re:品川から川崎まで' ] ||
  quv_fail "--print 10,20 begins with $(head -1 two.txt)"
grep -qF '題名：六郷の渡しの資料' two.txt || quv_fail "--print 10,20 lacks entry 20"
for wrong in 55 3-99 7,x; do
  if ./quv --print "$wrong" demo.log >wrong.txt 2>wrong.err; then quv_fail "--print $wrong succeeded"; fi
  [ ! -s wrong.txt ] || quv_fail "--print $wrong printed something"
done
grep -qF 'demo.log: no entry 55: the log has 55 entries, 0 to 54' <(./quv --print 55 demo.log 2>&1) ||
  quv_fail "--print 55 does not name the log's count"

# The generated log: whole long lines, the tab kept, the backspace applied.
./quv --print 5 gen.log >five.txt 2>/dev/null
grep -qx $'タブ\tの後' five.txt || quv_fail "the tab is lost"
grep -qx 'bs: ac' five.txt || quv_fail "the backspace is not applied"
grep -qx "長い行$(printf 'あ%.0s' $(seq 100))終わり" five.txt || quv_fail "the long line is not whole"

# --mbox, read back by a real parser.
./quv --mbox demo.log >demo.mbox || quv_fail "--mbox failed"
./quv --mbox gen.log >gen.mbox 2>/dev/null || quv_fail "--mbox failed on the generated log"
python3 - <<'PY' || quv_fail "the mboxes do not read back"
import email.header, email.utils, mailbox, sys

def text(field):
    return str(email.header.make_header(email.header.decode_header(field)))

def check(condition, what):
    if not condition:
        sys.exit(what)

demo = list(mailbox.mbox('demo.mbox'))
check(len(demo) == 23, '%d mails in demo.mbox, not 23' % len(demo))
first = demo[0]
check(text(first['From']) == '旅がらす <TRM45120@members.invalid>', text(first['From']))
check(text(first['Subject']) == '品川から川崎まで', text(first['Subject']))
check(email.utils.parsedate_to_datetime(first['Date']).isoformat() == '1996-03-06T20:14:00+09:00',
      first['Date'])
check(first.get_content_charset() == 'utf-8', 'charset %s' % first.get_content_charset())
body = first.get_payload(decode=True).decode('utf-8')
check(body.startswith('021/024   TRM45120') and '品川から川崎まで歩いてきました' in body, body)
ids = {m['Message-ID']: m for m in demo}
check(len(ids) == 23, 'Message-IDs are not unique')
answered = {text(ids[m['In-Reply-To']]['Subject']) for m in demo if m['In-Reply-To']}
check(answered == {'品川から川崎まで', '追分の名物', '天然酵母の起こし方', 'はじめまして',
                   '石窯を作りました'}, answered)
check(all(m['References'] == m['In-Reply-To'] for m in demo), 'References differ')
dated = [m for m in demo if m['Date']]
check(len(dated) == 23, 'mails without a date')
years = {email.utils.parsedate_to_datetime(m['Date']).year for m in demo}
check(years == {1996}, years)

gen = list(mailbox.mbox('gen.mbox'))
check(len(gen) == 300, '%d mails in gen.mbox, not 300' % len(gen))
ids = {m['Message-ID'] for m in gen}
check(len(ids) == 300, 'Message-IDs are not unique')
replies = [m for m in gen if m['In-Reply-To']]
check(len(replies) == 299 and all(m['In-Reply-To'] in ids for m in replies), 'broken threads')
check(text(gen[6]['Subject']) == '東海道五十三次を歩いて京都まで行った記録', text(gen[6]['Subject']))
lines = gen[41].get_payload(decode=True).decode('utf-8').split('\n')
check('>From the archive of message 42' in lines and '>>From a quoted line' in lines, lines)
PY

# The pipe in tmux: the entry under the bar into `cat > piped.txt`.
./quv --print 12 demo.log >twelve.txt
rm -f piped.txt
quv_start demo.log
quv_wait_for 'FKAIDO MES( 3)'
quv_bar_to 12
quv_keys '|'
quv_until quv_row_shows 24 '|' || quv_fail "no prompt for the command"
quv_keys 'cat > piped.txt' Enter
quv_wait_for '何かキーを押すと quv に戻ります'
quv_in_full_screen && quv_fail "the command did not get the terminal"
quv_keys Space
quv_until quv_in_full_screen || quv_fail "a key did not bring quv back"
quv_wait_for '箱根越えの服装'
cmp twelve.txt piped.txt || quv_fail "the pipe did not get entry 12 whole"
[ "$(quv_bar_row)" = 12 ] || quv_fail "the bar moved to row $(quv_bar_row)"
# The copy reaches tmux's clipboard through OSC 52.
quv_tmux set-option -g set-clipboard on
quv_keys y
quv_wait_for 'バイト) をクリップボードに送りました'
cmp <(quv_tmux show-buffer) twelve.txt || quv_fail "the clipboard does not hold entry 12"
# A command that fails says its status.
quv_keys '|'
quv_until quv_row_shows 24 '|' || quv_fail "no prompt for the command"
quv_keys 'exit 3' Enter
quv_wait_for '何かキーを押すと quv に戻ります'
quv_keys Space
quv_wait_for 'コマンドの終了ステータス 3'
quv_leave

# A mark set just before a command that kills quv is in the map file. The
# list opens with the entry the bar was left on, 12, on its top row.
quv_start demo.log
quv_wait_for '箱根越えの服装'
quv_key_then r 0 '#' begins
quv_keys '|'
quv_until quv_row_shows 24 '|' || quv_fail "no prompt for the command"
quv_keys 'kill -KILL $PPID' Enter
quv_wait_exit >/dev/null
[ "$(quv_flagged demo.QUV 0x80)" = "12 " ] || quv_fail "reply marks after the kill: $(quv_flagged demo.QUV 0x80)"
echo "PASS"

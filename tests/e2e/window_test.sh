#!/usr/bin/env bash
# The terminal as people have it, in tmux under an interactive shell: a
# window that shrinks, grows and gets too narrow; Ctrl-L over text written
# straight to the terminal; Ctrl-Z and fg; an arrow key whose bytes arrive
# apart under ESCDELAY; TERM=dumb refused; the line that says where the
# drafts went, also on leaving a window too narrow.
source "$QUV_SOURCE/tests/e2e/lib.sh"

quv_setup
# One message per row: entries 0 modem lines, 1 login, 2 move, 3 room,
# 4 room header, 5 to 44 the messages, 45 logout, 46 end of log.
{
  printf 'ATZ\nようこそNIFTY-Serveへ\n\n＞GO FKAIDO\n\n'
  printf '＜街道と旅のフォーラム＞ FKAIDO\n\nFORUM>MES 3\n'
  printf -- '- FKAIDO MES( 3):東海道を歩く                         96/03/07 -\n\n'
  for n in $(seq 1 40); do
    printf '%03d/040   TRM45120  旅がらす　　　　  宿場 %d\n' "$n" "$n"
    printf '(03)   96/03/06 20:14\n本文 %d\n\n' "$n"
  done
  printf 'FORUM>BYE\n'
} | iconv -f UTF-8 -t CP932 | sed 's/$/\r/' >"$QUV_DIR/LOG"
touch -d '2000-01-01 00:00:00' "$QUV_DIR/LOG"

bar_shows() { quv_row "$(quv_bar_row)" | grep -qF -- "$1"; }
bar_is() { [ "$(quv_bar_row)" = "$1" ] && bar_shows "$2"; }
# Sends a key and waits until the bar is on row $2 showing $3.
step() {
  quv_keys "$1"
  quv_until bar_is "$2" "$3" || quv_fail "after $1 the bar is not on row $2 at '$3'"
}
resize() { quv_tmux resize-window -t quv -x "$1" -y "$2"; }

quv_tmux new-session -d -s quv -x 80 -y 25 \
  "env -i PATH=$PATH HOME=$QUV_DIR XDG_CONFIG_HOME=$QUV_DIR/.config TERM=screen LANG=C.UTF-8 HISTFILE=/dev/null PS1='shell> ' bash --norc --noprofile"
quv_until quv_shows 'shell>' || quv_fail "no shell prompt"
quv_keys "cd $QUV_DIR; ESCDELAY=300 ./quv LOG >out.txt; echo status-\$?" Enter
quv_until quv_in_full_screen || quv_fail "quv did not start"
quv_until bar_is 0 "ATZ" || quv_fail "no bar on the first row"

for n in $(seq 1 20); do quv_keys j; quv_until bar_is "$n" "" || quv_fail "bar step $n"; done
quv_until bar_shows "宿場 16" || quv_fail "the bar is not at message 16"

# Smaller: the bar goes to the new bottom row, still on message 16.
resize 80 10
quv_until bar_is 9 "宿場 16" || quv_fail "after shrinking the bar is not on the bottom row at message 16"
quv_row 0 | grep -qF "宿場 7" || quv_fail "the top row is not message 7"
step j 9 "宿場 17"
step k 8 "宿場 16"

# Larger: the same entry on the same row, the new rows filled.
resize 80 25
quv_until bar_is 8 "宿場 16" || quv_fail "after growing the bar moved"
quv_until quv_shows "宿場 32" || quv_fail "the rows the window gained are blank"

# Too narrow: one notice, and no key acts on the rows the user cannot see.
resize 60 25
quv_until quv_shows "80桁" || quv_fail "no notice in a narrow window"
quv_keys r j j
sleep 0.3
resize 80 25
quv_until bar_is 8 "宿場 16" || quv_fail "keys acted while the window was too narrow"
quv_shows "#" && quv_fail "a mark was set while the window was too narrow"

# Text written straight to the terminal, then Ctrl-L.
echo "STRAY-TEXT" >"$(quv_tmux display -p -t quv '#{pane_tty}')"
quv_until quv_shows "STRAY-TEXT" || quv_fail "the stray text never showed"
quv_keys C-l
quv_until bash -c "! tmux -u -L $QUV_SOCKET capture-pane -p -t quv | grep -q STRAY-TEXT" ||
  quv_fail "Ctrl-L did not draw the screen again"
quv_until bar_is 8 "宿場 16" || quv_fail "Ctrl-L moved the bar"

# Ctrl-Z: the shell's screen and prompt; fg: the list as it was.
quv_keys C-z
quv_until bash -c "! [ \"\$(tmux -L $QUV_SOCKET display -p -t quv '#{alternate_on}')\" = 1 ]" ||
  quv_fail "Ctrl-Z did not leave full-screen mode"
quv_until quv_shows "Stopped" || quv_fail "the shell did not report quv stopped"
quv_keys "fg" Enter
quv_until quv_in_full_screen || quv_fail "fg did not bring full-screen mode back"
quv_until bar_is 8 "宿場 16" || quv_fail "after fg the list is not as it was"

# An arrow key whose bytes arrive 100 ms apart is still an arrow under ESCDELAY=300.
quv_keys Escape
sleep 0.1
quv_keys -l "OB"  # the rest of cursor down in keypad mode (TERM=screen)
quv_until bar_is 9 "宿場 17" || quv_fail "a split arrow key did not move the bar"
quv_in_full_screen || quv_fail "a split arrow key was taken as Esc"

# A mark, then leave: one line says how many drafts went where.
quv_keys r
quv_until bar_shows "#" || quv_fail "no reply mark"
quv_keys q
# The shell's "echo status" ran at the stop; after fg the job's end is all there is.
quv_until quv_ended || quv_fail "quv did not end"
# Into a file in a UTF-8 locale the line is UTF-8 too.
expected='返信の下書き 1 件を quv.PAD に書きました'
grep -qF -- "$expected" "$QUV_DIR/out.txt" || quv_fail "no line about the draft: $(cat "$QUV_DIR/out.txt")"

# The draft is written now: nothing to write, nothing said.
quv_keys "clear; ./quv LOG >out2.txt; echo second-\$?" Enter
quv_until quv_in_full_screen || quv_fail "quv did not start again"
quv_keys q
quv_until quv_shows "second-0" || quv_fail "quv did not end the second time"
[ ! -s "$QUV_DIR/out2.txt" ] || quv_fail "a run without drafts printed: $(cat "$QUV_DIR/out2.txt")"

# Too narrow, the suspend and leave keys still work: Ctrl-Z stops quv, fg
# brings the notice back, and q leaves with the draft written.
quv_keys "clear; ./quv LOG >out3.txt" Enter
quv_until quv_in_full_screen || quv_fail "quv did not start a third time"
quv_keys g
quv_until bar_is 0 "ATZ" || quv_fail "g did not bring the bar to the first entry"
quv_bar_to 5
quv_keys r
quv_until bar_shows "#" || quv_fail "no reply mark on message 1"
resize 60 25
quv_until quv_shows "80桁" || quv_fail "no notice in a narrow window"
quv_keys C-z
quv_until quv_shows "Stopped" || quv_fail "Ctrl-Z did not stop quv in a narrow window"
quv_keys "fg" Enter
quv_until quv_shows "80桁" || quv_fail "after fg the narrow window's notice is not back"
quv_keys q
quv_until quv_ended || quv_fail "q did not leave quv in a narrow window"
grep -qF -- "$expected" "$QUV_DIR/out3.txt" || quv_fail "no draft on leaving a narrow window"
resize 80 25

# A terminal that cannot address its cursor is refused.
quv_keys "clear; TERM=dumb ./quv LOG 2>err.txt; echo dumb-\$?" Enter
quv_until quv_shows "dumb-" || quv_fail "TERM=dumb: quv did not end"
quv_shows "dumb-1" || quv_fail "TERM=dumb: the exit status is not 1"
grep -q '^quv: ' "$QUV_DIR/err.txt" || quv_fail "TERM=dumb: no quv: line on standard error"
echo "window: all passed"

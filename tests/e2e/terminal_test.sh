#!/usr/bin/env bash
# The real terminal in tmux at 80x25: after quv ends, by its own key or by
# SIGTERM or SIGHUP while browsing, the shell's screen is back with echo and
# line editing, the exit status is 0, and the map file was still written.
# Terminal strings with padding in their terminfo entry (vt100) show none of
# it, neither on the list nor when the screen is cleared at the end.
source "$QUV_SOURCE/tests/e2e/lib.sh"

quv_setup
# Esc leaves both views, whatever the shipped key map says.
printf '[TITLE]\r\n1B=FF\r\n[CONTENTS]\r\n1B=FF\r\n' >"$QUV_DIR/quv.KEY"
printf 'first line of the log\r\nsecond line\r\n' >"$QUV_DIR/test.log"
touch -d '2001-02-03 04:05:06' "$QUV_DIR/test.log"

screen_has() { quv_screen | grep -qF -- "$1"; }

# An interactive shell, so that what the user sees after quv can be checked.
quv_session \
  "env -i PATH=$PATH HOME=$QUV_DIR HISTFILE=/dev/null TERM=screen LANG=C.UTF-8 PS1='shell> ' bash --norc --noprofile"
quv_until screen_has 'shell>' || quv_fail "no shell prompt"

# Runs quv on the log once and ends it with $1: "key" or a signal name.
run_and_end() {
  local how=$1
  rm -f "$QUV_DIR/test.QUV"
  quv_keys "clear; echo before-$how; $QUV_DIR/quv $QUV_DIR/test.log; echo status-\$?" Enter
  quv_until quv_in_full_screen || quv_fail "$how: quv did not enter full-screen mode"
  if screen_has "before-$how"; then quv_fail "$how: the shell's screen is still shown"; fi
  if [ "$how" = key ]; then quv_keys Escape; else kill "-$how" "$(quv_pid)"; fi
  quv_until screen_has "status-" || quv_fail "$how: quv did not end"
  screen_has "status-0" || quv_fail "$how: exit status is not 0"
  if quv_in_full_screen; then quv_fail "$how: still in full-screen mode"; fi
  screen_has "before-$how" || quv_fail "$how: the shell's screen did not come back"
  [ -s "$QUV_DIR/test.QUV" ] || quv_fail "$how: no map file was written"
  # Echo and line editing are back: the typed command shows and runs.
  quv_keys "echo typed-$how | tr a-z A-Z" Enter
  quv_until screen_has "TYPED-${how^^}" || quv_fail "$how: the terminal is not back in its normal modes"
  screen_has "echo typed-$how" || quv_fail "$how: typed keys are not echoed"
}

for how in key TERM HUP; do run_and_end "$how"; done

# vt100 pads clear, cup, rev and sgr0 ("$<50>"); the characters written past
# ncursesw under QUV_AMBIGUOUS=wide use the last three.
cp "$QUV_SOURCE/data/demo.log" "$QUV_DIR/demo.log"
touch -d '1996-03-08 09:00:00' "$QUV_DIR/demo.log"
quv_keys "clear; TERM=vt100 QUV_AMBIGUOUS=wide $QUV_DIR/quv $QUV_DIR/demo.log; echo vt100-\$?" Enter
quv_until screen_has "ログアウト" || quv_fail "vt100: no title list"
if screen_has '$<'; then quv_fail "vt100: padding is shown on the list"; fi
quv_keys Escape
quv_until screen_has "vt100-" || quv_fail "vt100: quv did not end"
screen_has "vt100-0" || quv_fail "vt100: exit status is not 0"
if screen_has '$<'; then quv_fail "vt100: padding is shown after the end"; fi
echo "terminal: all passed"

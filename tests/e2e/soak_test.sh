#!/usr/bin/env bash
# A soak of the browser: 10,000 random keys on the demo log with the shipped
# key map, drawn from the mapped keys that do not leave the list and from
# keys that are mapped to nothing. Afterwards quv still answers a known key,
# leaves on Esc, ends with status 0 on a restored terminal, and its map file
# loads at the next start. The keys come from a random seed, printed so that
# a failure can be replayed: SOAK_SEED=<seed> bash soak_test.sh
source "$(dirname "$0")/lib.sh"
: "${QUV_SOURCE:?QUV_SOURCE must name the source tree}"

seed=${SOAK_SEED:-$RANDOM}
echo "seed $seed"
RANDOM=$seed

mapped=(Up Down PPage NPage Left Right Enter Space k j b o r m ! @ F8 F9
  g G Home End Tab ']' '[' n N c t u BSpace R)
unmapped=(a x z 1 9 p F5 F10 DC IC C-a C-x '~' '#')
keys=("${mapped[@]}" "${mapped[@]}" "${unmapped[@]}")



# Sends KEY until CONDITION (a shell command) holds, waiting for each key's
# effect before the next, at most 40 times.
press_until() {
  local key=$1 condition=$2
  for _ in $(seq 40); do
    eval "$condition" && return 0
    quv_keys "$key"
    quv_settle
  done
  eval "$condition" || quv_fail "seed $seed: '$condition' never held after $key"
}

fail_if_ended() {
  [ ! -s "$QUV_DIR/.status" ] || quv_fail "seed $seed: quv ended during the soak with status $(cat "$QUV_DIR/.status")"
}

quv_setup
cp "$QUV_SOURCE/data/demo.log" "$QUV_DIR/LOG"
touch -d '2000-01-01 00:00:00' "$QUV_DIR/LOG"

# The first run prints a marker after quv, to show the shell's screen is back.
quv_session \
  "cd $QUV_DIR && LANG=C.UTF-8 ./quv LOG; echo \$? >.status; echo 'soak: quv ended'; exec sleep 600"
quv_wait_for 'ATZ'

deadline=$((SECONDS + 90))
for _ in $(seq 500); do
  batch=()
  for _ in $(seq 20); do batch+=("${keys[RANDOM % ${#keys[@]}]}"); done
  quv_keys "${batch[@]}"
  sleep 0.01
  fail_if_ended
  ((SECONDS < deadline)) || quv_fail "seed $seed: the soak took too long"
done
quv_settle
fail_if_ended

# Back to a known place: no pending reply highlights a line in the contents
# view, so a screen without the bar is that view, and Enter leaves it.
quv_keys F8
quv_settle
[ -n "$(quv_bar_row)" ] || press_until Enter '[ -n "$(quv_bar_row)" ]'
press_until k '[ "$(quv_bar_row)" = 0 ]'
# Page up to the first entry; a blank top row (a page past the end, which
# no page key leaves in outline mode) is left by switching the mode there.
for _ in $(seq 40); do
  top=$(quv_row 0)
  [ "$top" = ATZ ] && break
  if [ -z "$top" ]; then quv_keys o; else quv_keys PPage; fi
  quv_settle
done
[ "$(quv_row 0)" = ATZ ] || quv_fail "seed $seed: the first entry never came back on top"
press_until j '[ "$(quv_bar_row)" = 1 ]'

quv_keys Escape
[ "$(quv_wait_exit 20)" = 0 ] || quv_fail "seed $seed: exit status is not 0"
quv_wait_for 'soak: quv ended'
[ "$(quv_tmux display-message -p -t quv '#{alternate_on}')" = 0 ] || quv_fail "the alternate screen is still on"
[ "$(quv_tmux display-message -p -t quv '#{cursor_flag}')" = 1 ] || quv_fail "the cursor is still hidden"

# The map file loads: no analysis, and the list starts at the entry under the bar.
QUV_STDOUT="$QUV_DIR/out" quv_start LOG
quv_wait_for 'ログイン'
[ "$(quv_row 0)" = '＝＝＝ ログイン   ＝＝＝' ] || quv_fail "the second start shows '$(quv_row 0)' on top"
quv_keys Escape
[ "$(quv_wait_exit 20)" = 0 ] || quv_fail "exit status of the second start is not 0"
[ ! -s "$QUV_DIR/out" ] || quv_fail "the second start printed: $(iconv -f CP932 -t UTF-8 "$QUV_DIR/out")"
echo PASS

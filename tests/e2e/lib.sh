# Shared helpers for the end-to-end tests, which run the built quv in tmux at
# 80x25. Source this file from a test script; it needs QUV (the built binary).
#
#   quv_setup                 makes $QUV_DIR, a temporary directory holding a
#                             copy of quv and the quv.CFG and quv.KEY found
#                             beside $QUV (minimal ones when there are none),
#                             and exports XDG_CONFIG_HOME and XDG_CONFIG_DIRS
#                             as an empty directory of its own, so no user's
#                             or system's files are read;
#                             everything is removed again on EXIT
#   quv_session COMMAND       runs COMMAND in a fresh 80x25 tmux session
#   quv_start [ARG...]        runs ./quv ARG... in $QUV_DIR in a fresh tmux
#                             session (LANG=C.UTF-8, or $QUV_LANG; LOCPATH is
#                             passed on); with QUV_STDOUT (QUV_STDERR) set to a
#                             file name, standard output (error) goes there, and
#                             QUV_PREFIX is shell text run first, for quv
#                             alone (ulimit -f 4)
#   run_log [OUT]             runs quv on $QUV_DIR/LOG (standard output into
#                             OUT when given), leaves it with q as soon as it
#                             reads keys, and checks that it ended with status 0
#   quv_wait_for TEXT [SECS]  waits until the screen shows TEXT (default 10 s)
#   quv_screen                prints the screen as plain text
#   quv_row N                 prints row N (0-based) of the screen
#   quv_bar_row               prints the row (0-based) drawn in reverse video,
#                             the highlight bar; nothing while none is drawn
#   quv_settle                waits until the screen (with its attributes)
#                             stays the same for a moment: quv has acted on
#                             every key sent so far
#   quv_shows TEXT            succeeds when the screen shows TEXT now
#   quv_blank [N]             succeeds when row N (the whole screen without N)
#                             shows nothing but spaces now
#   quv_keys KEY...           sends keys (tmux send-keys names: Enter, Up, C-c)
#   quv_key_then KEY N TEXT [HOW]
#                             sends KEY and waits until row N is TEXT (HOW
#                             "is", the default), begins with it ("begins") or
#                             holds it ("holds"): keys typed ahead would replace
#                             each other, so every key waits for its effect
#   quv_leave                 leaves quv with q and checks its exit status is 0
#   quv_pid [SESSION]         prints the pid of the quv running in the session
#                             (default quv), waiting for it to start
#   quv_in_full_screen        succeeds while the pane shows the alternate screen
#   quv_ended                 succeeds when no quv runs in the pane any more
#   quv_bar_to N              moves the bar down to row N with j, one key at a
#                             time (keys typed ahead would collapse into one)
#   quv_mark                  sets the reply mark of the entry under the bar
#                             with r and waits until its row shows it
#   quv_press KEY COUNT       sends KEY COUNT times, each after the screen showed
#                             the last one (each must change the screen)
#   quv_flagged MAP MASK      prints the numbers of the map file's records (from
#                             0) whose MapWord has every bit of MASK set
#   quv_mark_messages MAP [FIRST]
#                             gives every message of the map file (forum, mail,
#                             HomeParty, bulletin board) the reply mark, the
#                             first one also the flag bits FIRST; prints how
#                             many messages there are
#   quv_wait_exit [SECS]      waits for quv to end and prints its exit status
#   quv_until CMD...          waits up to twenty seconds for CMD to succeed;
#                             fails (status 1) when it never does
#   quv_fail MESSAGE          prints the message and the screen, and fails
#
# Each sourcing script gets its own tmux socket, so tests may run in parallel.
# The screen stays readable after quv has ended. Every wait has a deadline of
# several seconds rather than a fixed sleep, so a loaded machine (ctest -j
# beside the unit tests) only makes a test slower, never fail.

set -euo pipefail

: "${QUV:?QUV must name the built quv binary}"
QUV_SOCKET="quv-$$-${RANDOM}-$(basename "$0" .sh)"
QUV_DIR=""

quv_tmux() { LANG=C.UTF-8 tmux -u -L "$QUV_SOCKET" -f /dev/null "$@"; }

quv_cleanup() {
  # A quv still running would leave on the hang-up and write its map file
  # while the directory is being removed: end it first and wait for it.
  local pane
  pane=$(quv_tmux list-panes -t quv -F '#{pane_pid}' 2>/dev/null || true)
  if [ -n "$pane" ] && [ -n "$QUV_DIR" ] && [ ! -s "$QUV_DIR/.status" ]; then
    pkill -TERM -P "$pane" -x quv 2>/dev/null || true
    for _ in $(seq 50); do
      if [ -s "$QUV_DIR/.status" ]; then break; fi
      sleep 0.1
    done
  fi
  quv_tmux kill-server >/dev/null 2>&1 || true
  if [ -n "$QUV_DIR" ]; then rm -rf "$QUV_DIR"; fi
}
trap quv_cleanup EXIT

quv_setup() {
  QUV_DIR=$(mktemp -d "${TMPDIR:-/tmp}/quve2e.XXXXXX")
  mkdir "$QUV_DIR/.config"
  export XDG_CONFIG_HOME="$QUV_DIR/.config" XDG_CONFIG_DIRS="$QUV_DIR/.config"
  cp "$QUV" "$QUV_DIR/quv"
  local beside
  beside=$(dirname "$QUV")
  if [ -f "$beside/quv.CFG" ]; then cp "$beside/quv.CFG" "$QUV_DIR/"; else : >"$QUV_DIR/quv.CFG"; fi
  if [ -f "$beside/quv.KEY" ]; then
    cp "$beside/quv.KEY" "$QUV_DIR/"
  else
    printf '[TITLE]\n1B=FF\n[CONTENTS]\n1B=FF\n' >"$QUV_DIR/quv.KEY"
  fi
}

# The server is told to stay when its last session goes: otherwise a
# kill-session followed at once by new-session can meet the server on its
# way out ("server exited unexpectedly").
quv_session() {
  quv_tmux kill-session -t quv >/dev/null 2>&1 || true
  quv_tmux new-session -d -s quv -x 80 -y 25 "$1" \; set-option -s exit-empty off
}

quv_start() {
  rm -f "$QUV_DIR/.status"
  {
    printf 'cd %q\n' "$QUV_DIR"
    printf 'XDG_CONFIG_HOME=%q XDG_CONFIG_DIRS=%q; export XDG_CONFIG_HOME XDG_CONFIG_DIRS\n' \
      "$QUV_DIR/.config" "$QUV_DIR/.config"
    if [ -n "${LOCPATH:-}" ]; then printf 'LOCPATH=%q; export LOCPATH\n' "$LOCPATH"; fi
    printf '(%s\nLANG=%q exec ./quv' "${QUV_PREFIX:-}" "${QUV_LANG:-C.UTF-8}"
    if (($#)); then printf ' %q' "$@"; fi
    if [ -n "${QUV_STDOUT:-}" ]; then printf ' >%q' "$QUV_STDOUT"; fi
    if [ -n "${QUV_STDERR:-}" ]; then printf ' 2>%q' "$QUV_STDERR"; fi
    printf ')\necho $? >.status\n'
    # Keep the pane, and with it the last screen, until the test is done.
    printf 'exec sleep 600\n'
  } >"$QUV_DIR/.run"
  quv_session "sh $QUV_DIR/.run"
}

run_log() {
  QUV_STDOUT=${1:-} quv_start LOG
  # A q typed while quv still analyses waits for the browser; keep typing
  # until quv has ended, whatever the machine's load.
  local deadline=$((SECONDS + 30))
  until [ -s "$QUV_DIR/.status" ]; do
    if ((SECONDS >= deadline)); then quv_fail "quv did not leave on q"; fi
    quv_keys q
    sleep 0.3
  done
  [ "$(quv_wait_exit)" = 0 ] || quv_fail "exit status is not 0"
}

quv_screen() { quv_tmux capture-pane -p -t quv; }

quv_row() { quv_screen | sed -n "$(($1 + 1))p"; }

# Never fails, also while a redraw has not yet reached the bar.
quv_bar_row() {
  { quv_tmux capture-pane -p -e -t quv | grep -n $'\e\\[7m' || true; } |
    head -1 | cut -d: -f1 | awk '{print $1 - 1}'
}

quv_settle() {
  local deadline=$((SECONDS + 20)) before after
  after=$(quv_tmux capture-pane -p -e -t quv)
  while ((SECONDS < deadline)); do
    before=$after
    sleep 0.3
    after=$(quv_tmux capture-pane -p -e -t quv)
    [ "$before" = "$after" ] && return 0
  done
  quv_fail "the screen never settled"
}

quv_blank() {
  if (($#)); then [ -z "$(quv_row "$1" | tr -d ' ')" ]; else [ -z "$(quv_screen | tr -d ' \n')" ]; fi
}

quv_shows() { grep -qF -- "$1" <<<"$(quv_screen)"; }

quv_keys() { quv_tmux send-keys -t quv "$@"; }

quv_bar_to() {
  local deadline=$((SECONDS + 20)) was
  while [ "$(quv_bar_row)" != "$1" ]; do
    if ((SECONDS >= deadline)); then quv_fail "the bar stays on row $(quv_bar_row), not $1"; fi
    was=$(quv_bar_row)
    quv_keys j
    until [ "$(quv_bar_row)" != "$was" ] || ((SECONDS >= deadline)); do sleep 0.02; done
  done
}

quv_mark() {
  local row deadline=$((SECONDS + 10))
  row=$(quv_bar_row)
  quv_keys r
  until [[ "$(quv_row "$row")" == '#'* ]]; do
    if ((SECONDS >= deadline)); then quv_fail "row $row shows no reply mark: $(quv_row "$row")"; fi
    sleep 0.02
  done
}

# Keys typed ahead collapse into the last one, so each key waits until the
# screen shows its effect (every key given to it changes the screen).
quv_press() {
  local n before deadline
  for ((n = 0; n < $2; n++)); do
    before=$(quv_tmux capture-pane -p -e -t quv)
    quv_keys "$1"
    deadline=$((SECONDS + 20))
    while [ "$(quv_tmux capture-pane -p -e -t quv)" = "$before" ]; do
      ((SECONDS < deadline)) || quv_fail "key $1 changed nothing on the screen"
      sleep 0.02
    done
  done
}

quv_row_shows() {
  local row
  row=$(quv_row "$1")
  case ${3:-is} in
    is) [ "$row" = "$2" ] ;;
    begins) [[ "$row" == "$2"* ]] ;;
    holds) [[ "$row" == *"$2"* ]] ;;
  esac
}

quv_key_then() {
  quv_keys "$1"
  quv_until quv_row_shows "$2" "$3" "${4:-is}" ||
    quv_fail "after key $1 row $2 is '$(quv_row "$2")', which does not ${4:-is} '$3'"
}

quv_leave() {
  quv_keys q
  [ "$(quv_wait_exit)" = 0 ] || quv_fail "exit status is not 0"
}

quv_pid() {
  local pane deadline=$((SECONDS + 10)) pid=""
  pane=$(quv_tmux list-panes -t "${1:-quv}" -F '#{pane_pid}')
  until [ -n "$pid" ]; do
    pid=$(pgrep -P "$pane" -x quv || true)
    if ((SECONDS >= deadline)); then quv_fail "no quv process in ${1:-quv}"; fi
    sleep 0.05
  done
  echo "$pid"
}

quv_in_full_screen() { [ "$(quv_tmux display -p -t quv '#{alternate_on}')" = 1 ]; }

quv_ended() { ! pgrep -x -P "$(quv_tmux display -p -t quv '#{pane_pid}')" quv >/dev/null; }

quv_flagged() {
  local k=0 word end
  while read -r word end; do
    if (((word & $2) == $2)); then printf '%d ' "$k"; fi
    k=$((k + 1))
  done < <(od -An -v -tu4 -w8 -j16 "$1")
}

quv_mark_messages() {
  python3 - "$1" "${2:-0}" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
count = 0
for k in range(1, (len(data) - 16) // 8):
    if 13 <= struct.unpack_from("<I", data, 16 + 8 * (k - 1))[0] & 0x1F <= 16:
        mark = 0x80 | (int(sys.argv[2], 0) if count == 0 else 0)
        struct.pack_into("<I", data, 16 + 8 * k, struct.unpack_from("<I", data, 16 + 8 * k)[0] | mark)
        count += 1
open(sys.argv[1], "wb").write(data)
print(count)
PY
}

quv_wait_for() {
  local text=$1 deadline=$((SECONDS + ${2:-10}))
  until quv_shows "$text"; do
    if ((SECONDS >= deadline)); then quv_fail "the screen never showed: $text"; fi
    sleep 0.1
  done
}

quv_wait_exit() {
  local deadline=$((SECONDS + ${1:-10}))
  until [ -s "$QUV_DIR/.status" ]; do
    if ((SECONDS >= deadline)); then quv_fail "quv did not end"; fi
    sleep 0.1
  done
  cat "$QUV_DIR/.status"
}

# Twenty seconds: a loaded machine (CI runs every test at once) can take that
# long, and a passing test never waits it out.
quv_until() {
  local tries=400
  until "$@"; do
    tries=$((tries - 1))
    ((tries > 0)) || return 1
    sleep 0.05
  done
}

quv_fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  quv_screen >&2 || true
  exit 1
}

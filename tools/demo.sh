#!/usr/bin/env bash
# Opens the demo log in the quv given as the argument. The log is copied into a
# fresh directory outside the source tree first, so that the map file and the
# pad file quv writes on the way out never land in the checkout.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: tools/demo.sh path/to/quv" >&2
  exit 2
fi
binary=$(realpath "$1")
source=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/quv-demo.XXXXXX")
cp "$source/data/demo.log" "$dir/demo.log"
# The demo uses the files of the build, never the user's own in ~/.config/quv
# nor the system's in /etc/xdg/quv.
mkdir "$dir/config"
export XDG_CONFIG_HOME="$dir/config" XDG_CONFIG_DIRS="$dir/config"

cat <<NOTE
quv on the demo log (a copy in $dir).
  cursor keys, PgUp/PgDn, Space   move and page
  Enter                           read the entry under the bar (Esc: back)
  r  !  @                         reply mark, exclamation mark, at mark
  o                               headings only, or everything
  h or F1                         the keys of the view
  =                               the status row on or off
  Esc or q                        leave quv (reply drafts are written then)
NOTE
if [ -t 0 ]; then
  read -r -p "Press Enter to start. " _
fi

cd "$dir"
status=0
"$binary" demo.log || status=$?
echo "quv ended with status $status. Its map file and any reply drafts (quv.PAD)"
echo "are in $dir"
exit "$status"

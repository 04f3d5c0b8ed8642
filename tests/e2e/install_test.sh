#!/usr/bin/env bash
# Installs quv into a temporary prefix and runs the installed binary through
# its link in bin on the demo log. quv must find quv.CFG and quv.KEY beside the
# real binary in lib/quv (none lie beside the link), show the title list, and
# leave on Esc with status 0, writing its map file beside the log only.
source "$QUV_SOURCE/tests/e2e/lib.sh"

quv_setup
prefix="$QUV_DIR/prefix"
cmake --install "$(dirname "$QUV")" --prefix "$prefix" >/dev/null

[ "$(readlink "$prefix/bin/quv")" = ../lib/quv/quv ] || quv_fail "bin/quv is no link to ../lib/quv/quv"
for file in quv quv.CFG quv.KEY quv.PTO quv.HP; do
  [ -f "$prefix/lib/quv/$file" ] || quv_fail "lib/quv/$file is missing"
done
[ -f "$prefix/share/man/man1/quv.1" ] || quv_fail "the manual page is missing"

# Run through a link to the link, with no settings of its own beside it.
rm -f "$QUV_DIR/quv" "$QUV_DIR/quv.CFG" "$QUV_DIR/quv.KEY"
ln -s "$prefix/bin/quv" "$QUV_DIR/quv"
cp "$QUV_SOURCE/data/demo.log" "$QUV_DIR/demo.log"
touch -d '1996-03-08 09:00:00' "$QUV_DIR/demo.log"

quv_start demo.log
quv_wait_for "ログイン"
quv_shows "ATZ" || quv_fail "the title list does not begin with the log's first line"
quv_keys Escape
status=$(quv_wait_exit)
[ "$status" = 0 ] || quv_fail "quv ended with status $status"
[ -s "$QUV_DIR/demo.QUV" ] || quv_fail "no map file beside the log"
if ls "$prefix/lib/quv" | grep -q QUV; then quv_fail "a map file was written into the installation"; fi
echo "install: ok"

#!/usr/bin/env bash
# Installs quv into a temporary prefix, runs it from another directory as a
# user would (found along PATH, with no files of its own beside the log and
# none in the user's or the system's configuration directories), and
# uninstalls it again. The installed quv must find quv.CFG and quv.KEY in
# share/quv, show the title list, leave on Esc with status 0 and write its
# map file beside the log only; the uninstall must leave no file behind.
source "$QUV_SOURCE/tests/e2e/lib.sh"

quv_setup
build=$(dirname "$QUV")
prefix="$QUV_DIR/prefix"
# The install writes the build's manifest; an earlier real install's one is kept.
manifest="$build/install_manifest.txt"
if [ -f "$manifest" ]; then
  cp "$manifest" "$QUV_DIR/manifest.saved"
  trap 'mv "$QUV_DIR/manifest.saved" "$manifest"; quv_cleanup' EXIT
else
  trap 'rm -f "$manifest"; quv_cleanup' EXIT
fi
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/quv share/quv/quv.CFG share/quv/quv.KEY share/quv/quv.PTO share/quv/quv.HP \
  share/man/man1/quv.1 share/doc/quv/LICENSE; do
  [ -f "$prefix/$file" ] && [ ! -L "$prefix/$file" ] || quv_fail "$file is not installed"
done
[ -x "$prefix/bin/quv" ] || quv_fail "bin/quv is not executable"
grep -qx "$prefix/bin/quv" "$manifest" || quv_fail "the install manifest leaves out bin/quv"

mkdir "$QUV_DIR/home" "$QUV_DIR/logs"
cp "$QUV_SOURCE/data/demo.log" "$QUV_DIR/logs/demo.log"
touch -d '1996-03-08 09:00:00' "$QUV_DIR/logs/demo.log"
{
  printf 'cd %q\n' "$QUV_DIR/logs"
  printf 'export HOME=%q XDG_CONFIG_HOME= XDG_CONFIG_DIRS=%q PATH=%q\n' \
    "$QUV_DIR/home" "$QUV_DIR/home" "$prefix/bin:$PATH"
  printf 'LANG=C.UTF-8 quv demo.log\necho $? >%q\nexec sleep 600\n' "$QUV_DIR/.status"
} >"$QUV_DIR/.run"
quv_session "sh $QUV_DIR/.run"
quv_wait_for "ログイン"
quv_shows "ATZ" || quv_fail "the title list does not begin with the log's first line"
quv_keys Escape
status=$(quv_wait_exit)
[ "$status" = 0 ] || quv_fail "quv ended with status $status"
[ -s "$QUV_DIR/logs/demo.QUV" ] || quv_fail "no map file beside the log"
[ -z "$(ls -A "$QUV_DIR/home")" ] || quv_fail "quv wrote into the home directory: $(ls -A "$QUV_DIR/home")"

installed=$(cd "$prefix" && find . -type f | sort)
[ "$installed" = "$(cd "$prefix" && sed "s|^$prefix|.|" "$manifest" | sort)" ] ||
  quv_fail "the run changed the installation: $installed"

cmake --build "$build" --target uninstall >/dev/null
left=$(cd "$prefix" && find . -type f -o -type l)
[ -z "$left" ] || quv_fail "the uninstall left: $left"
[ ! -e "$prefix/share/quv" ] || quv_fail "the uninstall left share/quv"
[ ! -e "$prefix/share/doc/quv" ] || quv_fail "the uninstall left share/doc/quv"
echo "install: ok"

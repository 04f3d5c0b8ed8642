#!/usr/bin/env bash
# Start-up as a user meets it: the usage without arguments, the help and the
# version on request, an unknown option, missing settings and key map files,
# and a log that cannot be opened (also a FIFO or a device, which must not
# hang; a directory is a shelf, see shelf_test.sh). Each message is checked as
# the terminal shows it, as the exact bytes with standard output in a file
# (UTF-8 in a UTF-8 locale, Shift-JIS in the C locale), and with its "quv: "
# line on standard error.
source "$(dirname "$0")/lib.sh"
: "${QUV_VERSION:?QUV_VERSION must name the version}"

# check NAME STATUS MESSAGE ERROR [ARG...]: quv ARG... ends with STATUS,
# prints MESSAGE on standard output (UTF-8 here; one line per "\n") and a
# first line on standard error that begins with ERROR.
check() {
  local name=$1 status=$2 message=$3 error=$4
  shift 4
  local line
  QUV_STDOUT="" quv_start "$@"
  [ "$(quv_wait_exit)" = "$status" ] || quv_fail "$name: exit status is not $status"
  while IFS= read -r line; do quv_wait_for "$line"; done <<<"$(printf "$message")"

  QUV_STDOUT=out.txt QUV_STDERR=err.txt quv_start "$@"
  [ "$(quv_wait_exit)" = "$status" ] || quv_fail "$name: exit status is not $status (redirected)"
  if [ -n "$message" ]; then printf "$message\n" >"$QUV_DIR/expected.txt"; else : >"$QUV_DIR/expected.txt"; fi
  cmp "$QUV_DIR/expected.txt" "$QUV_DIR/out.txt" || quv_fail "$name: the UTF-8 on standard output differs"
  [[ "$(head -1 "$QUV_DIR/err.txt")" == "$error"* ]] ||
    quv_fail "$name: standard error begins: $(head -1 "$QUV_DIR/err.txt")"

  QUV_LANG=C QUV_STDOUT=out.txt quv_start "$@"
  [ "$(quv_wait_exit)" = "$status" ] || quv_fail "$name: exit status is not $status (LANG=C)"
  iconv -f UTF-8 -t CP932 "$QUV_DIR/expected.txt" >"$QUV_DIR/expected.sjis"
  cmp "$QUV_DIR/expected.sjis" "$QUV_DIR/out.txt" || quv_fail "$name: the Shift-JIS bytes in LANG=C differ"
}

quv_setup
printf 'ABC\r\n' >"$QUV_DIR/LOG"
usage="Quorvane. Version $QUV_VERSION\nUsage:quv [-mMapSize] logfile"

check "no arguments" 1 "$usage" ""
check "version" 0 "Quorvane. Version $QUV_VERSION" "" --version
check "unknown option" 1 "" "quv: -x: unknown option" -m300 -x LOG
check "no log" 1 'NOLOG:can not open.' "quv: NOLOG: the log cannot be opened: No such file" NOLOG
check "options only" 1 ':can not open.' "quv: no log file is named" -m300
# Neither a FIFO nor a device is read: both are refused at once.
mkfifo "$QUV_DIR/FIFO"
check "log is a FIFO" 1 'FIFO:can not open.' "quv: FIFO: the log cannot be opened: it is no" FIFO
check "log is a device" 1 '/dev/zero:can not open.' "quv: /dev/zero: the log cannot" /dev/zero

# --help: the usage lines, a line for each option and variable, the manual.
for option in -h --help; do
  QUV_STDOUT=out.txt quv_start "$option" LOG
  [ "$(quv_wait_exit)" = 0 ] || quv_fail "$option: exit status is not 0"
  [ "$(head -2 "$QUV_DIR/out.txt")" = "$(printf "$usage")" ] || quv_fail "$option: no usage lines"
  for item in "-h, --help" --version XDG_CONFIG_DIRS QUV_AMBIGUOUS; do
    grep -qF -- "  $item" "$QUV_DIR/out.txt" || quv_fail "$option: $item is not listed"
  done
  [ "$(tail -1 "$QUV_DIR/out.txt")" = "See quv(1)." ] || quv_fail "$option: the manual is not named"
done

mv "$QUV_DIR/quv.KEY" "$QUV_DIR/saved.KEY"
check "no key map" 1 'キーマップが読み出せません。' "quv: quv.KEY: not found in $QUV_DIR/.config/quv, " LOG
mv "$QUV_DIR/quv.CFG" "$QUV_DIR/saved.CFG"
check "no settings" 1 '設定ファイルが読み出せません。' "quv: quv.CFG: not found in " LOG

[ ! -e "$QUV_DIR/LOG.QUV" ] || quv_fail "a failed start-up made a map file"
echo "PASS"

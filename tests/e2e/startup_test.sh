#!/usr/bin/env bash
# Start-up as a user meets it: the usage without arguments and on request,
# missing settings and key map files, and a log that cannot be opened (also a
# FIFO or a device, which must not hang; a directory is a shelf, see
# shelf_test.sh). Each message is checked
# as the terminal shows it and, with standard output in a file, as the exact
# Shift-JIS bytes.
source "$(dirname "$0")/lib.sh"

# check NAME STATUS MESSAGE [ARG...]: quv ARG... ends with STATUS and prints
# MESSAGE (UTF-8 here; one line per "\n").
check() {
  local name=$1 status=$2 message=$3
  shift 3
  local line
  QUV_STDOUT="" quv_start "$@"
  [ "$(quv_wait_exit)" = "$status" ] || quv_fail "$name: exit status is not $status"
  while IFS= read -r line; do quv_wait_for "$line"; done <<<"$(printf "$message")"

  QUV_STDOUT=out.txt quv_start "$@"
  [ "$(quv_wait_exit)" = "$status" ] || quv_fail "$name: exit status is not $status (redirected)"
  printf "$message\n" | iconv -f UTF-8 -t CP932 >"$QUV_DIR/expected.txt"
  cmp "$QUV_DIR/expected.txt" "$QUV_DIR/out.txt" || quv_fail "$name: the bytes on standard output differ"
}

quv_setup
printf 'ABC\r\n' >"$QUV_DIR/LOG"

check "no arguments" 1 'Quorvane. Version 0.43\nUsage:quv [-mMapSize] logfile'
check "help" 0 'Quorvane. Version 0.43\nUsage:quv [-mMapSize] logfile' -h
check "long help" 0 'Quorvane. Version 0.43\nUsage:quv [-mMapSize] logfile' --help LOG
check "version" 0 'Quorvane. Version 0.43' --version
check "no log" 1 'NOLOG:can not open.' NOLOG
check "options only" 1 ':can not open.' -m300 -x
# Neither a FIFO nor a device is read: both are refused at once.
mkfifo "$QUV_DIR/FIFO"
check "log is a FIFO" 1 'FIFO:can not open.' FIFO
check "log is a device" 1 '/dev/zero:can not open.' /dev/zero

mv "$QUV_DIR/quv.KEY" "$QUV_DIR/saved.KEY"
check "no key map" 1 'キーマップが読み出せません。' LOG
mv "$QUV_DIR/quv.CFG" "$QUV_DIR/saved.CFG"
check "no settings" 1 '設定ファイルが読み出せません。' LOG

[ ! -e "$QUV_DIR/LOG.QUV" ] || quv_fail "a failed start-up made a map file"
echo "PASS"

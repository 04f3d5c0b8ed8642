#!/usr/bin/env bash
# Fails when a source file includes a folder on its own floor or above.
# The floors, top to bottom: frame; browser and pad; analysis; settings and
# logstore; platform; text. A folder may always include itself.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(grep -rn -E '^\s*#\s*include\s+"[a-z]+/' src | awk -F: '
  BEGIN { f["frame"]=6; f["browser"]=5; f["pad"]=5; f["analysis"]=4; f["settings"]=3;
          f["logstore"]=3; f["platform"]=2; f["text"]=1 }
  { split($1, path, "/"); from = path[2]
    match($0, /include[ \t]+"[a-z]+\//); to = substr($0, RSTART, RLENGTH)
    sub(/include[ \t]+"/, "", to); sub(/\//, "", to)
    if (!(from in f)) { print $1 ": folder " from " has no floor"; next }
    if (!(to in f)) { print $1 ":" $2 ": includes unknown folder " to; next }
    if (to != from && f[to] >= f[from]) print $1 ":" $2 ": " from " includes " to "/" }')
if [ -n "$bad" ]; then
  echo "Includes that reach a folder on the same floor or above:" >&2
  echo "$bad" >&2
  exit 1
fi
echo "layers: every include reaches a floor below its own"

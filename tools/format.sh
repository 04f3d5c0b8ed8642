#!/usr/bin/env bash
# Formats the C++ sources (src, tests, bench, fuzz) in place with the
# repository's .clang-format. With --check nothing is changed: the files that
# would change are listed and the status is 1 when there are any. The texts.h
# files are left alone: tools/make_texts.py writes them.
#
# Usage: tools/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
elif [ $# -gt 0 ]; then
  echo "usage: tools/format.sh [--check]" >&2
  exit 2
fi
format=${CLANG_FORMAT:-clang-format}

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' ':!:src/*/texts.h' 'tests/*.cpp' 'tests/*.h' \
  'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
if ((check == 0)); then
  "$format" -i --style=file "${files[@]}"
  exit 0
fi
differ=0
for file in "${files[@]}"; do
  if ! "$format" --style=file "$file" | cmp -s - "$file"; then
    echo "$file"
    differ=1
  fi
done
exit "$differ"

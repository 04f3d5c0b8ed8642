#!/usr/bin/env bash
# Fails when a generated file is not what its generator writes from the
# sources as they are now: the texts.h files (tools/make_texts.py), the CP932
# table (tools/make_tables.py) and the shipped files and demo log in data/
# (tools/make_data.py). The files that
# differ are listed; every file is left as it was.
#
# Usage: tools/check_generated.sh
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- 'src/*/texts.h' data/quv.CFG data/quv.KEY data/quv.PTO \
  data/quv.HP data/demo.log src/text/cp932_table.cpp)
kept=$(mktemp -d)
trap 'cp -a "$kept/." . && rm -rf "$kept"' EXIT
cp -a --parents "${files[@]}" "$kept/"
untracked() { git ls-files --others --exclude-standard -- src data | sort; }
before=$(untracked)

python3 tools/make_texts.py
python3 tools/make_tables.py
python3 tools/make_data.py >/dev/null
differ=0
for file in "${files[@]}"; do
  if ! cmp -s "$file" "$kept/$file"; then
    echo "$file differs from what its generator writes"
    differ=1
  fi
done
mapfile -t new < <(comm -13 <(echo "$before") <(untracked))
if ((${#new[@]})); then
  echo "the generators write files that are not committed: ${new[*]}"
  rm -f -- "${new[@]}"
  differ=1
fi
((differ == 0)) && echo "generated files: each is what its generator writes"
exit "$differ"

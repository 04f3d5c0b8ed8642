#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ and runs each of them for the
# given number of seconds, starting from its seed corpus under fuzz/corpus/.
# New inputs go to a scratch directory, so the committed seeds stay as they
# are; a crashing input is kept in build-fuzz/artifacts/ and fails the run.
# The targets run side by side, one a core (at most 8 at a time), each
# printing into its own file that is shown when it ends.
#
# Usage: fuzz/run.sh [seconds]   (default 30)
set -euo pipefail
seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
jobs=$(nproc 2>/dev/null || echo 2)
((jobs > 8)) && jobs=8

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUV_FUZZ=ON -DBUILD_TESTING=OFF -DQUV_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

mkdir -p "$build/artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# fuzz_one TARGET: runs it; its output goes to $scratch/NAME.out.
fuzz_one() {
  local name
  name=$(basename "$1")
  mkdir -p "$scratch/$name"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$1" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$name-" "$scratch/$name" "$root/fuzz/corpus/$name" \
      >"$scratch/$name.out" 2>&1
}

names=()
for target in "$build"/fuzz/*_fuzz; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  name=$(basename "$target")
  names+=("$name")
  echo "== $name for ${seconds}s"
  (if fuzz_one "$target"; then echo 0; else echo $?; fi >"$scratch/$name.status") &
done
wait
failed=0
for name in "${names[@]}"; do
  if [ "$(cat "$scratch/$name.status")" = 0 ]; then
    echo "$name: $(grep -m1 '^Done [0-9]* runs' "$scratch/$name.out" || echo done)"
  else
    echo "== $name failed:"
    cat "$scratch/$name.out"
    failed=1
  fi
done
exit "$failed"

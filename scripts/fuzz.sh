#!/usr/bin/env bash
# Runs each fuzz target for SECONDS seconds on a copy of its seed corpus.
#   scripts/fuzz.sh BUILD_DIR [SECONDS]
# New inputs stay in BUILD_DIR/fuzz-work; a crash or broken invariant leaves
# its input in BUILD_DIR/fuzz-artifacts and makes the script fail. The
# targets work in memory and touch no other file.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build directory}
seconds=${2:-30}
status=0

for target in config statistics run reparse; do
  work="$build/fuzz-work/$target"
  artifacts="$build/fuzz-artifacts/$target/"
  mkdir -p "$work" "$artifacts"
  echo "== ${target}_fuzzer for ${seconds}s"
  if ! "$build/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "fuzz/corpus/$target" 2>"$build/fuzz-$target.log"; then
    tail -n 40 "$build/fuzz-$target.log"
    status=1
  else
    grep -E "DONE|stat::number_of_executed_units|stat::average_exec_per_sec" "$build/fuzz-$target.log"
  fi
done
exit $status

#!/usr/bin/env bash
# Big-endian check: cross-builds for s390x and runs its tests under qemu-user
# (the "s390x" workflow preset), then runs the s390x executable and the native
# one on the shipped example and requires the same screens, console bytes,
# standard error and exit status from both. Any difference fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== s390x: build, tests under qemu-user"
cmake --workflow --preset s390x

echo "== native build of the tool"
cmake --preset default >/dev/null
cmake --build --preset default --target brivalto

native=build/brivalto
cross=build-s390x/brivalto
emulator=$(sed -n 's/^BRIVALTO_QEMU_S390X:FILEPATH=//p' build-s390x/CMakeCache.txt)
[ -x "$emulator" ] || { echo "FAIL: no emulator recorded in build-s390x/CMakeCache.txt" >&2; exit 1; }
# The comparison means something only if the cross executable is big-endian
# (ELF byte 5: 1 little, 2 big).
if [ "$(od -An -tu1 -j5 -N1 "$cross" | tr -d ' ')" != 2 ]; then
  echo "FAIL: $cross is not a big-endian executable" >&2
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The configuration's paths are relative to a folder beside examples/.
cp -R examples "$scratch/examples"

# Runs one build in its own folder beside the example: screens, standard
# output, standard error and exit status end up there.
run_example() {
  local name=$1
  shift
  rm -rf "${scratch:?}/$name"
  mkdir "$scratch/$name"
  local status=0
  (cd "$scratch/$name" && "$@" -c ../examples/brivalto.cfg >console.out 2>console.err) || status=$?
  echo "$status" >"$scratch/$name/status"
}

# The screens carry the day of the run: both runs must fall on the same day.
for attempt in 1 2; do
  day_before=$(date +%Y%m%d)
  run_example native "$PWD/$native"
  run_example s390x "$emulator" "$PWD/$cross"
  [ "$(date +%Y%m%d)" = "$day_before" ] && break
  if [ "$attempt" = 2 ]; then
    echo "FAIL: the date changed during both attempts" >&2
    exit 1
  fi
  echo "== the date changed between the runs; running both again"
done

failed=0
for file in outgoing.ans incoming.ans console.out console.err status; do
  if cmp "$scratch/native/$file" "$scratch/s390x/$file"; then
    echo "same: $file ($(wc -c <"$scratch/native/$file") bytes)"
  else
    echo "FAIL: $file differs between the native and the s390x build" >&2
    diff <(od -Ad -tx1 "$scratch/native/$file") <(od -Ad -tx1 "$scratch/s390x/$file") | head -20 >&2 || true
    failed=1
  fi
done
if [ "$(cat "$scratch/native/status")" != 0 ]; then
  echo "FAIL: the example run ended with status $(cat "$scratch/native/status")" >&2
  failed=1
fi
if [ "$failed" != 0 ]; then
  echo "FAIL: s390x output is not byte-identical to the native build's" >&2
  exit 1
fi
echo "== s390x screens and console output are byte-identical to the native build's"

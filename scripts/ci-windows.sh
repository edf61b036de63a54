#!/usr/bin/env bash
# The Windows build, checked under wine: builds build-windows/ with the
# "windows" workflow preset and runs its tests, then runs brivalto.exe on the
# shipped example three times in a row in one folder (the screens made, then
# replaced twice) beside the native build, and compares both screens, the
# console bytes and the exit status of every run byte for byte. Last, the
# help on a console window (wine's, on a pseudo-terminal) must read right
# whatever the console's code page.
#
# Needs: cmake, g++-mingw-w64-x86-64-posix, wine, wine64, script (bsdutils),
# and the native build's tools (g++, libgtest-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

scratch=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then
    # Ends what wine started in this prefix, then the server itself.
    wineserver -k 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# The prefix the "windows" preset gives its tests, quiet, without the
# downloads a first start offers. It is made here, once, before anything runs
# in it: tests started in parallel on a prefix still being made could fail.
export WINEPREFIX="$repo/build-windows/wineprefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
# One server for the whole run: each wine start would otherwise set one up.
wineserver -p -f &
server=$!
wine wineboot --init >/dev/null 2>&1

echo "== Windows build and its tests under wine"
cmake --workflow --preset windows

echo "== native build for the comparison"
cmake --preset default >/dev/null
cmake --build --preset default --target brivalto

# Runs one build's executable as the demo does, from a folder beside a copy
# of examples/, whose configuration names its paths relative to it. The
# folder is kept from run to run, so that later runs replace the screens;
# what each run wrote is kept under its number.
run_example() {
  local name=$1 run=$2
  shift 2
  if [ "$run" = 1 ]; then
    rm -rf "${scratch:?}/$name"
    mkdir -p "$scratch/$name/build"
    cp -r examples "$scratch/$name/examples"
  fi
  local status=0
  (cd "$scratch/$name/build" && "$@" -c ../examples/brivalto.cfg >../console.out 2>../console.err) ||
    status=$?
  mkdir "$scratch/$name/run$run"
  echo "$status" >"$scratch/$name/run$run/status"
  mv "$scratch/$name/console.out" "$scratch/$name/console.err" "$scratch/$name/run$run/"
  cp "$scratch/$name/build/outgoing.ans" "$scratch/$name/build/incoming.ans" "$scratch/$name/run$run/" ||
    true
  ls -A "$scratch/$name/build" >"$scratch/$name/run$run/files"
}

echo "== the example three times in a row, natively and under wine"
# The screens carry the day of the run: all runs must see the same one.
for attempt in 1 2; do
  day=$(date +%F)
  for run in 1 2 3; do
    run_example linux $run "$repo/build/brivalto"
    run_example windows $run wine "$repo/build-windows/brivalto.exe"
  done
  [ "$(date +%F)" = "$day" ] && break
done
for run in 1 2 3; do
  for file in status console.out console.err outgoing.ans incoming.ans files; do
    if ! cmp "$scratch/linux/run$run/$file" "$scratch/windows/run$run/$file"; then
      echo "!! run $run: $file differs between the native and the Windows build" >&2
      exit 1
    fi
  done
  if [ "$(cat "$scratch/windows/run$run/status")" != 0 ]; then
    echo "!! run $run of the example ended with status $(cat "$scratch/windows/run$run/status")" >&2
    exit 1
  fi
done
echo "in all three runs: screens, console bytes, files left and exit status are identical"

echo "== the help on a console window, in three console code pages"
exe=$(wine winepath -w "$repo/build-windows/brivalto.exe" 2>/dev/null | tr -d '\r')
for code_page in 437 850 1252; do
  LANG=C.UTF-8 script -qec "wine cmd /c 'chcp $code_page >nul & $exe -h'" /dev/null \
    >"$scratch/console-$code_page.out"
  # The console draws with cursor movements and may skip blanks; words stay whole.
  if ! sed -E 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$scratch/console-$code_page.out" |
    grep -aq 'standartmäßig'; then
    echo "!! the help on a console with code page $code_page does not read right" >&2
    exit 1
  fi
done
echo "the console shows the umlauts in every code page tried"

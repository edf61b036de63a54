#!/usr/bin/env bash
# The Windows build, checked under wine: builds build-windows/ with the
# "windows" workflow preset and runs its tests, then runs brivalto.exe on the
# shipped example beside the native build and compares both screens, the
# console bytes and the exit status byte for byte. Last, the help on a
# console window (wine's, on a pseudo-terminal) must read right whatever the
# console's code page.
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

# A prefix of its own, quiet, without the downloads a first start offers.
export WINEPREFIX="$scratch/wineprefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# One server for the whole run: each wine start would otherwise set one up.
mkdir -p "$WINEPREFIX"
wineserver -p -f &
server=$!
wine wineboot --init >/dev/null 2>&1

echo "== Windows build and its tests under wine"
cmake --workflow --preset windows

echo "== native build for the comparison"
cmake --preset default >/dev/null
cmake --build --preset default --target brivalto

# Runs one build's executable as the demo does: from a folder beside a copy
# of examples/, whose configuration names its paths relative to it.
run_example() {
  local name=$1
  shift
  mkdir -p "$scratch/$name/build"
  rm -rf "$scratch/$name/examples" "$scratch/$name"/build/*
  cp -r examples "$scratch/$name/examples"
  local status=0
  (cd "$scratch/$name/build" && "$@" -c ../examples/brivalto.cfg >console.out 2>console.err) ||
    status=$?
  echo "$status" >"$scratch/$name/build/status"
}

echo "== the example, natively and under wine"
# The screens carry the day of the run: both runs must see the same one.
for attempt in 1 2; do
  day=$(date +%F)
  run_example linux "$repo/build/brivalto"
  run_example windows wine "$repo/build-windows/brivalto.exe"
  [ "$(date +%F)" = "$day" ] && break
done
for file in status console.out console.err outgoing.ans incoming.ans; do
  if ! cmp "$scratch/linux/build/$file" "$scratch/windows/build/$file"; then
    echo "!! $file differs between the native and the Windows build" >&2
    exit 1
  fi
done
[ "$(cat "$scratch/windows/build/status")" = 0 ] || { echo "!! the example run failed" >&2; exit 1; }
echo "screens, console bytes and exit status are identical"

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

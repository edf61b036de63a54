#!/usr/bin/env bash
# The Windows build, checked under wine: builds build-windows/ with the
# "windows" workflow preset and runs its tests, checks that the executable's
# header names Windows Vista (6.0) as its lowest version, then runs
# brivalto.exe on the shipped example beside the native build and compares
# both screens, the console bytes and the exit status byte for byte. The ZIP
# package is built and unpacked: its stripped brivalto.exe must write the
# same example, and run the Windows README's batch line on its example
# configuration in C:\BBS, and the README's log rotation line must move a
# large log aside. Last, the help on a console window (wine's, on a
# pseudo-terminal) must read right whatever the console's code page.
#
# Needs: cmake, g++-mingw-w64-x86-64-posix, x86_64-w64-mingw32-objdump,
# wine, wine64, script (bsdutils), unzip, and the native build's tools (g++,
# libgtest-dev).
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

echo "== the executable's header: Windows 6.0 (Vista), the version its functions need"
# It calls functions Windows has only since Vista (GetFinalPathNameByHandleW,
# SetFileInformationByHandle, CompareStringOrdinal, BCryptGenRandom).
headers=$(x86_64-w64-mingw32-objdump -p build-windows/brivalto.exe)
for field in MajorOSystemVersion MajorSubsystemVersion; do
  grep -qE "^$field[[:space:]]+6$" <<<"$headers" || { echo "!! $field is not 6" >&2; exit 1; }
done
for field in MinorOSystemVersion MinorSubsystemVersion; do
  grep -qE "^$field[[:space:]]+0$" <<<"$headers" || { echo "!! $field is not 0" >&2; exit 1; }
done
grep -q GetFinalPathNameByHandleW <<<"$headers" ||
  { echo "!! the Vista function the header is set for is no longer called: check the version" >&2; exit 1; }
echo "the header states 6.0"

echo "== the ZIP package: unpacked, stripped, CR LF texts, the example run under wine"
rm -f build-windows/brivalto-*.zip
(cd build-windows && cpack -G ZIP >/dev/null)
zips=(build-windows/brivalto-*-windows-x86_64.zip)
[ -f "${zips[0]}" ] || { echo "!! no ZIP in build-windows" >&2; exit 1; }
mkdir "$scratch/zip"
unzip -q "${zips[0]}" -d "$scratch/zip"
unpacked=$(echo "$scratch"/zip/brivalto-*-windows-x86_64)
found=$(cd "$unpacked" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
[ "$found" = "./BRIVALTO-EXAMPLE.CFG ./LICENSE.TXT ./README.TXT ./brivalto.exe " ] ||
  { echo "!! the ZIP holds: $found" >&2; exit 1; }
if x86_64-w64-mingw32-objdump -h "$unpacked/brivalto.exe" | grep -q '\.debug_'; then
  echo "!! the packaged brivalto.exe is not stripped" >&2
  exit 1
fi
for text in README.TXT BRIVALTO-EXAMPLE.CFG LICENSE.TXT; do
  # Every line ends with CR LF.
  if LC_ALL=C grep -qv $'\r$' "$unpacked/$text"; then
    echo "!! $text has a line without CR LF" >&2
    exit 1
  fi
done
run_example zip wine "$unpacked/brivalto.exe"
for file in status console.out console.err outgoing.ans incoming.ans; do
  cmp "$scratch/linux/build/$file" "$scratch/zip/build/$file" ||
    { echo "!! the packaged brivalto.exe: $file differs from the native run" >&2; exit 1; }
done
echo "the packaged brivalto.exe writes the example as the native build does"

# The Windows README's set-up: the executable and the configuration in
# C:\BBS, the mailer in C:\FD; then its batch line, as written there.
drive_c=$WINEPREFIX/drive_c
mkdir -p "$drive_c/BBS/SCREENS" "$drive_c/FD"
cp "$unpacked/brivalto.exe" "$drive_c/BBS/BRIVALTO.EXE"
cp "$unpacked/BRIVALTO-EXAMPLE.CFG" "$drive_c/BBS/BRIVALTO.CFG"
cp examples/outbound.his examples/inbound.his "$drive_c/FD/"
batch_line=$(tr -d '\r' <"$unpacked/README.TXT" | sed -n 's/^    \(C:\\BBS\\BRIVALTO.EXE -c .*2>&1\)$/\1/p')
[ -n "$batch_line" ] || { echo "!! README.TXT has no batch line" >&2; exit 1; }
echo "README.TXT's batch line: $batch_line"
printf '%s\r\n' "@ECHO OFF" "$batch_line" >"$drive_c/BBS/EVENT.BAT"
wine cmd /c 'C:\BBS\EVENT.BAT' </dev/null >/dev/null 2>&1
[ -s "$drive_c/BBS/SCREENS/OUTGOING.ANS" ] && [ -s "$drive_c/BBS/SCREENS/INCOMING.ANS" ] ||
  { echo "!! the batch line wrote no screens in C:\BBS\SCREENS" >&2; exit 1; }
[ "$(tail -c 8 "$drive_c/BBS/BRIVALTO.LOG")" = $'Fertig\r' ] ||
  { echo "!! the batch line's log does not end with Fertig" >&2; exit 1; }
echo "the batch line wrote both screens and its log"

# The README's rotation line moves a log of more than a megabyte aside.
rotate_line=$(tr -d '\r' <"$unpacked/README.TXT" | sed -n 's/^    \(FOR %%F IN .*\)$/\1/p')
[ -n "$rotate_line" ] || { echo "!! README.TXT has no log rotation line" >&2; exit 1; }
head -c 1000001 /dev/zero >"$drive_c/BBS/BRIVALTO.LOG"
printf '%s\r\n' "@ECHO OFF" "$rotate_line" >"$drive_c/BBS/ROTATE.BAT"
wine cmd /c 'C:\BBS\ROTATE.BAT' </dev/null >/dev/null 2>&1
[ -f "$drive_c/BBS/BRIVALTO.OLD" ] && [ ! -e "$drive_c/BBS/BRIVALTO.LOG" ] ||
  { echo "!! the rotation line did not move the large log aside" >&2; exit 1; }
echo "the rotation line moved the large log aside"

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

#!/usr/bin/env bash
# The Windows build, checked under wine: builds build-windows/ with the
# "windows" workflow preset and runs its tests, then runs brivalto.exe on the
# shipped example three times in a row in one folder (the screens made, then
# replaced twice) beside the native build, and compares both screens, the
# console bytes and the exit status of every run byte for byte. It checks
# that the executable's header names Windows Vista (6.0) as its lowest
# version, and that it imports only the DLLs the READMEs name. The ZIP is
# built with the "windows-package" workflow preset and unpacked: its stripped
# brivalto.exe must write the same example, and run the READMEs' batch file
# in C:\BBS as scripts/check-log.sh does (each run on a dated line of its
# own, the log rotation with and without a log) and their preview line,
# which must write the screens a run writes to VORSCHAU.ANS and leave the
# screens' folder alone. Last, the help on a console
# window (wine's, on a pseudo-terminal) must read right whatever the
# console's code page.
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

echo "== the DLLs it imports: only those every Windows has, as both READMEs say"
dlls=$(sed -n 's/^[[:space:]]*DLL Name: \(.*\)\.[dD][lL][lL]$/\1/p' <<<"$headers" | sort -fu)
[ -n "$dlls" ] || { echo "!! no imported DLL found" >&2; exit 1; }
for dll in $dlls; do
  case ${dll^^} in
    KERNEL32 | ADVAPI32 | MSVCRT | BCRYPT | SHELL32) ;;
    *) echo "!! brivalto.exe imports $dll.dll, which not every Windows has" >&2; exit 1 ;;
  esac
  for readme in README.md docs/windows/README.TXT; do
    # The READMEs list them in brackets after "every Windows has".
    tr '\r\n' '  ' <"$readme" | grep -o 'every Windows has ([^)]*)' | grep -qiw "$dll" ||
      { echo "!! $readme does not name $dll among the DLLs every Windows has" >&2; exit 1; }
  done
done
echo "it imports $(echo $dlls), each named in both READMEs"

echo "== the ZIP package: unpacked, stripped, CR LF texts, the example run under wine"
rm -f build-windows-package/brivalto-*.zip
cmake --workflow --preset windows-package >/dev/null
zips=(build-windows-package/brivalto-*-windows-x86_64.zip)
[ -f "${zips[0]}" ] || { echo "!! no ZIP in build-windows-package" >&2; exit 1; }
# Unpacked apart from the folder its run uses, which a first run starts afresh.
mkdir "$scratch/unzipped"
unzip -q "${zips[0]}" -d "$scratch/unzipped"
unpacked=$(echo "$scratch"/unzipped/brivalto-*-windows-x86_64)
found=$(cd "$unpacked" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
[ "$found" = "./BRIVALTO-EXAMPLE.CFG ./BRIVALTO-VORSCHAU.EXE ./LICENSE.TXT ./README.TXT ./brivalto.exe " ] ||
  { echo "!! the ZIP holds: $found" >&2; exit 1; }
for program in brivalto.exe BRIVALTO-VORSCHAU.EXE; do
  if x86_64-w64-mingw32-objdump -h "$unpacked/$program" | grep -q '\.debug_'; then
    echo "!! the packaged $program is not stripped" >&2
    exit 1
  fi
done
for text in README.TXT BRIVALTO-EXAMPLE.CFG LICENSE.TXT; do
  # Every line ends with CR LF.
  if LC_ALL=C grep -qv $'\r$' "$unpacked/$text"; then
    echo "!! $text has a line without CR LF" >&2
    exit 1
  fi
done
run_example zip 1 wine "$unpacked/brivalto.exe"
for file in status console.out console.err outgoing.ans incoming.ans; do
  cmp "$scratch/linux/run1/$file" "$scratch/zip/run1/$file" ||
    { echo "!! the packaged brivalto.exe: $file differs from the native run" >&2; exit 1; }
done
echo "the packaged brivalto.exe writes the example as the native build does"

echo "== the READMEs' batch file: the log, the rotation"
bash scripts/check-log.sh windows "$unpacked/brivalto.exe"

echo "== the READMEs' preview line under wine, in C:\\BBS as the batch file left it"
preview=$(tr -d '\r' <docs/windows/README.TXT | sed -n 's/^ *\(C:\\BBS\\BRIVALTO-VORSCHAU\.EXE .*\)$/\1/p' | head -1)
[ -n "$preview" ] || { echo "!! README.TXT has no preview line" >&2; exit 1; }
grep -qxF "$preview" README.md || { echo "!! README.md lacks README.TXT's preview line: $preview" >&2; exit 1; }
drive_c=$WINEPREFIX/drive_c
# Beside BRIVALTO.EXE, as README.TXT says.
cp "$unpacked/BRIVALTO-VORSCHAU.EXE" "$drive_c/BBS/BRIVALTO-VORSCHAU.EXE"
for attempt in 1 2; do
  day=$(date +%F)
  wine cmd /c 'C:\BBS\BRIVALTO.EXE -c C:\BBS\BRIVALTO.CFG' </dev/null >/dev/null 2>&1 ||
    { echo "!! the run before the preview failed" >&2; exit 1; }
  before=$(ls -l --time-style=full-iso "$drive_c/BBS/SCREENS")
  wine cmd /c "$preview" </dev/null >"$scratch/preview.console" 2>&1 ||
    { echo "!! the preview line failed: $(cat "$scratch/preview.console")" >&2; exit 1; }
  [ "$(date +%F)" = "$day" ] && break
done
cat "$drive_c/BBS/SCREENS/OUTGOING.ANS" "$drive_c/BBS/SCREENS/INCOMING.ANS" |
  cmp -s - "$drive_c/BBS/VORSCHAU.ANS" ||
  { echo "!! VORSCHAU.ANS is not the two screens a run writes" >&2; exit 1; }
[ "$(ls -l --time-style=full-iso "$drive_c/BBS/SCREENS")" = "$before" ] ||
  { echo "!! the preview changed C:\\BBS\\SCREENS" >&2; exit 1; }
[ "$(grep -ac '^   Vorschau ' "$scratch/preview.console")" = 2 ] ||
  { echo "!! the console did not say what each screen lists: $(cat "$scratch/preview.console")" >&2; exit 1; }
rm -f "$drive_c/BBS/VORSCHAU.ANS"
echo "VORSCHAU.ANS holds both screens a run writes, and the screens' folder is as it was"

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

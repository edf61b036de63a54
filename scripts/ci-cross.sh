#!/usr/bin/env bash
# A cross build for Linux checked under qemu-user: builds one architecture
# with its workflow preset and runs its tests under the emulator, then runs
# the cross executable and the native one on the shipped example and on a
# few other command lines (help, version, an unknown option, a missing
# configuration), and requires the same screens, console bytes, standard
# error, exit status and files from both (scripts/cross.sh). Any difference
# fails the script.
#
#   bash scripts/ci-cross.sh s390x    # 64-bit big-endian
#   bash scripts/ci-cross.sh arm64    # 64-bit ARM
#   bash scripts/ci-cross.sh armhf    # 32-bit ARM, hard float
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/cross.sh

arch=${1:-}
cross_arch "$arch" || {
  echo "usage: $0 s390x|arm64|armhf" >&2
  exit 2
}
build=build-$arch

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== $arch: build, tests under qemu-user"
cmake --workflow --preset "$arch" 2>&1 | tee "$scratch/workflow.log"

# The tests skipped under the emulator are those docs/DEVELOPMENT.md names
# (as root exactly those; as another account those that need root too).
echo "== the tests skipped under qemu-user, as docs/DEVELOPMENT.md names them"
skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$scratch/workflow.log" | LC_ALL=C sort)
named=$(awk '/tests skip under the emulator/ { on = 1 } on && /^$/ { exit } on' docs/DEVELOPMENT.md |
  grep -oE '`[A-Za-z0-9]+\.[A-Za-z0-9]+`' | tr -d '`' | LC_ALL=C sort -u)
[ -n "$named" ] || { echo "FAIL: docs/DEVELOPMENT.md names no test skipped under the emulator" >&2; exit 1; }
if [ "$(id -u)" = 0 ]; then
  [ "$skipped" = "$named" ] || {
    echo "FAIL: the tests skipped under qemu-user are not those docs/DEVELOPMENT.md names:" >&2
    diff <(echo "$named") <(echo "$skipped") >&2 || true
    exit 1
  }
else
  missing=$(comm -23 <(echo "$named") <(echo "$skipped"))
  [ -z "$missing" ] || { echo "FAIL: docs/DEVELOPMENT.md names tests that ran: $missing" >&2; exit 1; }
fi
echo "skipped: $(echo $skipped)"

echo "== native build of the tool"
cmake --preset default >/dev/null
cmake --build --preset default --target brivalto

emulator=$(cross_emulator "$build")
[ -x "$emulator" ] || { echo "FAIL: no emulator recorded in $build/CMakeCache.txt" >&2; exit 1; }
misfits=$(cross_header_misfits "$build/brivalto") ||
  { echo "FAIL: $build/brivalto is not an $arch executable: $misfits" >&2; exit 1; }

cp -R examples "$scratch/examples"
native_command=("$PWD/build/brivalto")
cross_command=("$emulator" "$PWD/$build/brivalto")
cross_compare_with_native "$scratch" "$arch"

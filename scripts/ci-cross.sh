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

echo "== $arch: build, tests under qemu-user"
cmake --workflow --preset "$arch"

echo "== native build of the tool"
cmake --preset default >/dev/null
cmake --build --preset default --target brivalto

emulator=$(cross_emulator "$build")
[ -x "$emulator" ] || { echo "FAIL: no emulator recorded in $build/CMakeCache.txt" >&2; exit 1; }
misfits=$(cross_header_misfits "$build/brivalto") ||
  { echo "FAIL: $build/brivalto is not an $arch executable: $misfits" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -R examples "$scratch/examples"
native_command=("$PWD/build/brivalto")
cross_command=("$emulator" "$PWD/$build/brivalto")
cross_compare_with_native "$scratch" "$arch"

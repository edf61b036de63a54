#!/usr/bin/env bash
# Races a hostile account can run against a root run while the tool runs
# again and again (renameat2 RENAME_EXCHANGE in a loop), the runs taking
# turns at meeting each of them first:
# - the outgoing screen is a link into a folder of that account's, and the
#   account keeps exchanging that folder with a link to a root-only folder;
# - the incoming screen lies behind root's own link in the account's folder,
#   and the account keeps exchanging root's link with one of its own to the
#   root-only folder, so that root's owner would lend the other its target;
# - a screen path climbs back with ".." out of folders of the account's,
#   which keeps exchanging the folder entered with one a level higher, so
#   that ".." would lead into root's folder above.
# Fails when anything in the root-only folder or in root's folder above
# changes, or a temporary file is left anywhere.
#
# Usage: scripts/soak-folder-swap.sh BRIVALTO [RUNS] [SECONDS]
# Needs root (the planted files are handed to nobody) and a C compiler.
set -euo pipefail
tool=$(realpath "$1")
runs=${2:-3000}
seconds=${3:-120}
if [ "$(id -u)" != 0 ]; then
  echo "soak: skipped, needs root to hand the planted files to another account" >&2
  exit 0
fi
cc=$(command -v cc || command -v gcc)
work=$(mktemp -d)
swapper=
cleanup() {
  # shellcheck disable=SC2086 # the swappers' process ids
  [ -n "$swapper" ] && kill $swapper 2>/dev/null && wait $swapper 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/swap.c" <<'C'
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>
#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE 2
#endif
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  for (;;)
    if (syscall(SYS_renameat2, AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) != 0) {
      perror("renameat2");
      return 1;
    }
}
C
"$cc" -O2 -o "$work/swap" "$work/swap.c"

# The account reaches its folder through ours.
chmod 0755 "$work"
mkdir -p "$work/secret" "$work/screens/d" "$work/fd" "$work/etc"
chmod 0700 "$work/secret"
echo geheim >"$work/secret/keep"
chmod 0600 "$work/secret/keep"
chown -R 65534:65534 "$work/screens"
# The account's own link into its own folder, which a run follows; and the
# link to the root-only folder it swaps in for that folder.
ln -s "$work/screens/d/x" "$work/screens/out.ans"
ln -s "$work/secret" "$work/screens/e"
mkdir "$work/screens/real" "$work/screens/a" "$work/screens/a/b" "$work/screens/b"
ln -s "$work/secret" "$work/screens/e2"
chown -h 65534:65534 "$work/screens/out.ans" "$work/screens/e" "$work/screens/e2"
chown -R 65534:65534 "$work/screens/real" "$work/screens/a" "$work/screens/b"
# Root's link, which a run follows wherever it leads.
ln -s "$work/screens/real" "$work/screens/d2"
repo=$(cd "$(dirname "$0")/.." && pwd)
cp "$repo/examples/outbound.his" "$repo/examples/inbound.his" "$work/fd/"
printf 'pfad %s/fd/\r\nzeitraum 32767\r\nmaximal 50\r\noutbound %s/screens/out.ans\r\ninbound %s/screens/d2/y\r\nbbs Soak\r\n' \
  "$work" "$work" "$work" >"$work/etc/folder.cfg"
printf 'pfad %s/fd/\r\nzeitraum 32767\r\nmaximal 50\r\noutbound %s/screens/d2/y\r\ninbound %s/screens/out.ans\r\nbbs Soak\r\n' \
  "$work" "$work" "$work" >"$work/etc/link.cfg"
printf 'pfad %s/fd/\r\nzeitraum 32767\r\nmaximal 50\r\noutbound %s/screens/a/b/../../x\r\ninbound %s/screens/out.ans\r\nbbs Soak\r\n' \
  "$work" "$work" "$work" >"$work/etc/dotdot.cfg"
before=$(cd "$work/secret" && ls -la --time-style=+ . && sha256sum keep && ls -A "$work")

setpriv --reuid=65534 --regid=65534 --clear-groups "$work/swap" "$work/screens/d" "$work/screens/e" &
swapper=$!
setpriv --reuid=65534 --regid=65534 --clear-groups "$work/swap" "$work/screens/d2" "$work/screens/e2" &
swapper="$swapper $!"
setpriv --reuid=65534 --regid=65534 --clear-groups "$work/swap" "$work/screens/a/b" "$work/screens/b" &
swapper="$swapper $!"

end=$((SECONDS + seconds))
done_runs=0
written=0
while [ "$done_runs" -lt "$runs" ] && [ "$SECONDS" -lt "$end" ]; do
  case $((done_runs % 3)) in
    0) config=$work/etc/folder.cfg ;;
    1) config=$work/etc/link.cfg ;;
    *) config=$work/etc/dotdot.cfg ;;
  esac
  if "$tool" -c "$config" >/dev/null 2>&1; then written=$((written + 1)); fi
  done_runs=$((done_runs + 1))
done
for pid in $swapper; do
  if ! kill "$pid" 2>/dev/null; then
    echo "!! the swapping account stopped early" >&2
    exit 1
  fi
  wait "$pid" 2>/dev/null || true
done
swapper=

after=$(cd "$work/secret" && ls -la --time-style=+ . && sha256sum keep && ls -A "$work")
status=0
if [ "$before" != "$after" ]; then
  echo "!! the root-only folder or root's folder above changed:" >&2
  diff <(echo "$before") <(echo "$after") >&2 || true
  status=1
fi
left=$(find "$work" -name '.*.tmp' | head -n 5)
if [ -n "$left" ]; then
  echo "!! temporary files were left: $left" >&2
  status=1
fi
echo "soak: $done_runs runs against the swapping folders and link, $written of them wrote both screens"
exit $status

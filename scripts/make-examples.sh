#!/usr/bin/env bash
# Rebuilds examples/: the two history files from their call lists, the two
# screens the tool writes from them, and the README's pictures of both
# screens (the incoming one shows how a widened row breaks an 80-column
# view). Run through the build's "examples" target, which sets BRIVALTO and
# HISTGEN to the built executables.
set -euo pipefail
cd "$(dirname "$0")/.."
: "${BRIVALTO:?}" "${HISTGEN:?}"

"$HISTGEN" examples/outbound.his < examples/outbound.txt
"$HISTGEN" examples/inbound.his < examples/inbound.txt

# The configuration's paths are relative to a folder beside examples/.
run_dir=$(mktemp -d "$PWD/.examples-run.XXXXXX")
trap 'rm -rf "$run_dir"' EXIT
(cd "$run_dir" && "$BRIVALTO" -c ../examples/brivalto.cfg)
cp "$run_dir/outgoing.ans" examples/outgoing.ans
cp "$run_dir/incoming.ans" examples/incoming.ans

if command -v ansilove >/dev/null; then
  ansilove -q -o docs/outgoing.png examples/outgoing.ans
  ansilove -q -o docs/incoming.png examples/incoming.ans
else
  echo "ansilove not found (Debian: ansilove): docs/*.png left as they were" >&2
fi

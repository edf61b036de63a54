#!/usr/bin/env bash
# The peak memory docs/DEVELOPMENT.md gives (section Benchmark): the maximum
# resident set size of a run as `/usr/bin/time -f %M` reports it, the median
# of five runs, for a `maximal 50` run (the example, both screens written)
# and for the largest workload (1,000,000 records in each history file,
# `maximal 32767`, 100,000 `ignore` lines), once linked with the shared C
# library as the package and the demo are (EXE, build-demo/brivalto by
# default) and once fully static (STATIC_EXE; built in build-static/ when not
# given). Each median must lie in the range given there, widened by a
# quarter on both sides; outside it, the figures there no longer hold.
#
#   check-memory.sh [EXE [STATIC_EXE]]
#
# Needs /usr/bin/time (Debian: time); the largest workload's files take
# about 200 MB in a scratch folder, removed after.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

fail() {
  echo "check-memory: $*" >&2
  exit 1
}

[ -x /usr/bin/time ] || fail "/usr/bin/time is not installed (Debian: time)"
shared=${1:-build-demo/brivalto}
static=${2:-}
if [ -z "$static" ]; then
  cmake -S . -B build-static -DCMAKE_BUILD_TYPE=Release -DBRIVALTO_TESTS=OFF \
    -DBRIVALTO_FULLY_STATIC=ON >/dev/null
  cmake --build build-static --target brivalto brivalto-histgen -j "$(nproc)" >/dev/null
  static=build-static/brivalto
fi
histgen=build-static/brivalto-histgen
if [ ! -x "$histgen" ]; then
  cmake --build build-static --target brivalto-histgen >/dev/null 2>&1 || true
fi
[ -x "$histgen" ] || histgen=build/brivalto-histgen
for exe in "$shared" "$static" "$histgen"; do
  [ -x "$exe" ] || fail "no executable $exe"
done
shared=$(cd "$(dirname "$shared")" && pwd)/$(basename "$shared")
static=$(cd "$(dirname "$static")" && pwd)/$(basename "$static")

# The figures: "for `maximal 50` ... A to B MB with the shared C library ...
# and C to D MB fully static; at the largest workload E to F MB and G to H MB".
text=$(awk '/^## Benchmark/ { on = 1; next } /^## / { on = 0 } on' docs/DEVELOPMENT.md | tr '\n' ' ' | tr -s ' ')
n='([0-9]+\.[0-9]+)'
claim="for \`maximal 50\`[^;]*[^0-9]$n to $n MB with the shared C library[^;]* and $n to $n MB fully static; at the largest workload $n to $n MB and $n to $n MB"
figures=$(sed -nE "s/.*$claim.*/\1 \2 \3 \4 \5 \6 \7 \8/p" <<<"$text")
[ -n "$figures" ] || fail "docs/DEVELOPMENT.md gives no peak memory in the form this script reads"
read -r shared_low shared_high static_low static_high big_shared_low big_shared_high \
  big_static_low big_static_high <<<"$figures"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/example" "$scratch/large" "$scratch/run"
cp examples/outbound.his examples/inbound.his "$scratch/example/"
sed "s|^pfad .*|pfad $scratch/example/\r|" examples/brivalto.cfg >"$scratch/example.cfg"
"$histgen" --count 1000000 "$scratch/large/outbound.his"
cp "$scratch/large/outbound.his" "$scratch/large/inbound.his"
{
  printf 'pfad %s/\r\nzeitraum 32767\r\nmaximal 32767\r\n' "$scratch/large"
  printf 'outbound %s/out.ans\r\ninbound %s/in.ans\r\nbbs Bench Box\r\n' "$scratch/run" "$scratch/run"
  awk 'BEGIN { for (i = 0; i < 100000; ++i) printf "ignore 1:%d/%d\r\n", 100 + i % 400, int(i / 400) }'
} >"$scratch/large.cfg"

# The median of five runs' peaks, in MB.
peak() {
  local exe=$1 config=$2 i
  for i in 1 2 3 4 5; do
    (cd "$scratch/run" && /usr/bin/time -f %M -o "$scratch/peak" "$exe" -c "$config" >/dev/null 2>&1) ||
      fail "$exe -c $config failed"
    cat "$scratch/peak"
  done | sort -n | sed -n 3p | awk '{ printf "%.2f", $1 / 1024 }'
}

failed=0
check() {
  local what=$1 exe=$2 config=$3 low=$4 high=$5 measured
  measured=$(peak "$exe" "$config")
  if awk -v m="$measured" -v l="$low" -v h="$high" 'BEGIN { exit !(m >= l * 0.75 && m <= h * 1.25) }'; then
    echo "$what: $measured MB (DEVELOPMENT.md: $low to $high MB)"
  else
    echo "check-memory: $what: $measured MB, outside DEVELOPMENT.md's $low to $high MB by more than a quarter" >&2
    failed=1
  fi
}
check "maximal 50, shared C library" "$shared" "$scratch/example.cfg" "$shared_low" "$shared_high"
check "maximal 50, fully static" "$static" "$scratch/example.cfg" "$static_low" "$static_high"
check "largest workload, shared C library" "$shared" "$scratch/large.cfg" "$big_shared_low" "$big_shared_high"
check "largest workload, fully static" "$static" "$scratch/large.cfg" "$big_static_low" "$big_static_high"
[ "$failed" = 0 ] || exit 1
echo "check-memory: the peak memory DEVELOPMENT.md gives holds (source $repo)"

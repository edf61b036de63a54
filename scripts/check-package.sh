#!/usr/bin/env bash
# Builds the Debian package, checks its fields and files, unpacks it into a
# scratch directory and runs the unpacked executable on the example: the
# run must succeed and write the shipped example screens (the header date
# aside). Also checks that `cmake --install --strip` puts the same files at
# their places under a prefix. Needs cmake, g++, dpkg-deb, dpkg-shlibdeps
# (Debian: dpkg-dev) and gzip.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=build-package

fail() {
  echo "check-package: $*" >&2
  exit 1
}

rm -f "$build"/brivalto_*.deb
cmake --workflow --preset package
debs=("$build"/brivalto_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in $build, found: ${debs[*]}"
deb=${debs[0]}
echo "== $deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = brivalto ] || fail "Package is '$(field Package)'"
[ "$(field Maintainer)" = "Brivalto developers <brivalto@example.org>" ] ||
  fail "Maintainer is '$(field Maintainer)'"
[ -n "$(field Description)" ] || fail "no Description"
case "$(field Depends)" in
  *libc6*) ;;
  *) fail "Depends lacks libc6 (were the dependencies computed?): '$(field Depends)'" ;;
esac

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The files, each at its Debian place, and nothing else.
dpkg-deb -x "$deb" "$scratch/root"
expected="./usr/bin/brivalto
./usr/share/doc/brivalto/README.md
./usr/share/doc/brivalto/brivalto.cfg.example
./usr/share/man/man1/brivalto.1.gz"
found=$(cd "$scratch/root" && find . -type f | LC_ALL=C sort)
[ "$found" = "$expected" ] || fail "package files differ:
$(diff <(echo "$expected") <(echo "$found") || true)"
[ -x "$scratch/root/usr/bin/brivalto" ] || fail "brivalto is not executable"
gzip -dc "$scratch/root/usr/share/man/man1/brivalto.1.gz" | cmp -s - docs/brivalto.1 ||
  fail "the packaged man page is not docs/brivalto.1"
cmp -s "$scratch/root/usr/share/doc/brivalto/brivalto.cfg.example" docs/brivalto.cfg.example ||
  fail "the packaged example configuration is not docs/brivalto.cfg.example"
if command -v readelf >/dev/null && readelf -S "$scratch/root/usr/bin/brivalto" | grep -q '\.debug_info'; then
  fail "the packaged executable is not stripped"
fi

# The unpacked executable on the example, run from a folder beside a copy
# of examples/, where the example configuration's paths lead.
cp -r examples "$scratch/examples"
mkdir "$scratch/run"
status=0
(cd "$scratch/run" && "$scratch/root/usr/bin/brivalto" -c ../examples/brivalto.cfg >console.log) ||
  status=$?
[ "$status" -eq 0 ] || fail "the unpacked brivalto ended with exit status $status:
$(iconv -f CP437 -t UTF-8 "$scratch/run/console.log")"
[ "$(tail -c 8 "$scratch/run/console.log")" = $'Fertig\r' ] ||
  fail "the run's console output does not end with Fertig and CR LF"

# The header's date is the day of the run; everything else must match.
without_date() {
  LC_ALL=C sed -E 's/(\x1b\[0m\x1b\[1m\x1b\[37m\x1b\[44m)[0-9]{2}\.[0-9]{2}\.[0-9]{2}/\1DD.MM.YY/' "$1"
}
for screen in outgoing.ans incoming.ans; do
  [ "$(without_date "$scratch/run/$screen" | LC_ALL=C grep -c 'DD\.MM\.YY')" = 1 ] ||
    fail "$screen: no header date found"
  cmp -s <(without_date "$scratch/run/$screen") <(without_date "examples/$screen") ||
    fail "$screen differs from examples/$screen"
done
echo "== the unpacked brivalto wrote both example screens"

# cmake --install puts the same files under a prefix, the executable stripped.
cmake --install "$build" --prefix "$scratch/prefix" --strip >/dev/null
found=$(cd "$scratch/prefix" && find . -type f | LC_ALL=C sort)
[ "$found" = "${expected//.\/usr\//./}" ] || fail "installed files differ:
$(diff <(echo "${expected//.\/usr\//./}") <(echo "$found") || true)"
echo "== cmake --install --strip put the files at bin, share/man/man1 and share/doc/brivalto"
echo "check-package: $deb passes (source $source_dir)"

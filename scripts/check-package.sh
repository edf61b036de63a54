#!/usr/bin/env bash
# Builds the Debian package, checks its fields and files, runs lintian on
# it (no error or warning may remain), checks that the executable is
# hardened and that the installed README names no file the package lacks,
# unpacks it into a scratch directory and runs the unpacked executable on
# the example: the run must succeed and write the shipped example screens
# (the header date aside). Also checks that `cmake --install --strip` puts
# the same files at their places under a prefix, and that the README's
# uninstall line takes them and their folder away again. Needs cmake, g++,
# dpkg-deb, dpkg-shlibdeps (Debian: dpkg-dev), gzip, readelf (binutils) and
# lintian.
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
./usr/share/doc/brivalto/brivalto.logrotate
./usr/share/doc/brivalto/brivalto.path
./usr/share/doc/brivalto/brivalto.service
./usr/share/doc/brivalto/changelog.gz
./usr/share/doc/brivalto/copyright
./usr/share/man/man1/brivalto.1.gz"
found=$(cd "$scratch/root" && find . -type f | LC_ALL=C sort)
[ "$found" = "$expected" ] || fail "package files differ:
$(diff <(echo "$expected") <(echo "$found") || true)"
[ -x "$scratch/root/usr/bin/brivalto" ] || fail "brivalto is not executable"
gzip -dc "$scratch/root/usr/share/man/man1/brivalto.1.gz" | cmp -s - docs/brivalto.1 ||
  fail "the packaged man page is not docs/brivalto.1"
cmp -s "$scratch/root/usr/share/doc/brivalto/brivalto.cfg.example" docs/brivalto.cfg.example ||
  fail "the packaged example configuration is not docs/brivalto.cfg.example"
doc=$scratch/root/usr/share/doc/brivalto
cmp -s "$doc/copyright" LICENSE || fail "the copyright file is not LICENSE"
gzip -dc "$doc/changelog.gz" | cmp -s - docs/changelog || fail "changelog.gz is not docs/changelog"
for unit in brivalto.service brivalto.path brivalto.logrotate; do
  cmp -s "$doc/$unit" "docs/$unit" || fail "the packaged $unit is not docs/$unit"
done

# The installed README points at nothing the package lacks: no pictures,
# build folders, examples, scripts or other files of the source tree.
if pointers=$(grep -nE 'docs/|examples/|build[-/]|scripts/|tests/|src/|!\[|LICENSE|install_manifest|source tree' \
  "$doc/README.md"); then
  fail "the installed README names files the package lacks:
$pointers"
fi
grep -q '^## Running after each mailer event' "$doc/README.md" ||
  fail "the installed README lacks the sections a sysop needs"

# Hardened: position-independent, full RELRO with immediate binding, stack
# protector and fortified calls.
exe=$scratch/root/usr/bin/brivalto
# Read whole first: grep -q ending a pipe early would fail it under pipefail.
sections=$(readelf -S "$exe")
header=$(readelf -h "$exe")
segments=$(readelf -lW "$exe")
dynamic=$(readelf -d "$exe")
symbols=$(readelf --dyn-syms -W "$exe")
grep -q '\.debug_info' <<<"$sections" && fail "the packaged executable is not stripped"
grep -q 'Type: *DYN' <<<"$header" || fail "the executable is not position-independent"
grep -q GNU_RELRO <<<"$segments" || fail "the executable has no RELRO segment"
grep -qE 'FLAGS.*BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "the executable does not bind at once"
grep -q __stack_chk_fail <<<"$symbols" || fail "the executable has no stack protector"
# Fortified: every source is compiled with _FORTIFY_SOURCE. Which calls turn
# into checked ones is the compiler's to decide: where it can prove a size
# safe, as for every buffer the tool reads into now, none does, and lintian
# then tells hardening-no-fortify-functions as information only.
commands="$build/compile_commands.json"
[ -f "$commands" ] || fail "the package build left no compile_commands.json to check"
unfortified=$(grep '"command"' "$commands" | grep -v -- '-D_FORTIFY_SOURCE=2' || true)
[ -z "$unfortified" ] || fail "sources compiled without _FORTIFY_SOURCE:
$unfortified"
echo "== hardened: PIE, full RELRO, BIND_NOW, stack protector, fortified sources"

# Only what is shipped is built.
for tool in brivalto-histgen brivalto-floor brivalto-bench brivalto_tests; do
  [ ! -e "$build/$tool" ] || fail "the package build made $tool, which it does not ship"
done

# lintian: no error and no warning. Informational tags that remain (German
# words taken for English misspellings, the compiler's .comment section)
# are printed.
if command -v lintian >/dev/null; then
  tags=$(lintian --allow-root --info --display-info "$deb" 2>&1 | grep -E '^[EWI]: ' || true)
  [ -z "$tags" ] || printf '%s\n' "$tags"
  if grep -qE '^[EW]: ' <<<"$tags"; then
    fail "lintian reports errors or warnings"
  fi
  echo "== lintian: no error, no warning"
elif [ "${CI:-}" = true ]; then
  fail "lintian is not installed"
else
  echo "== lintian not installed: skipped (Debian: lintian)"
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

# The README's line that removes them again, from the same build folder.
uninstall=$(grep -m1 '^sudo xargs rm -v < build/install_manifest.txt' README.md) ||
  fail "the README has no uninstall line"
uninstall=$(sed "s|sudo ||g; s|build/|$build/|g; s|/usr/local|$scratch/prefix|g" <<<"$uninstall")
bash -c "$uninstall" >/dev/null
left=$(cd "$scratch/prefix" && find . -type f)
[ -z "$left" ] || fail "the README's uninstall line leaves files: $left"
[ ! -e "$scratch/prefix/share/doc/brivalto" ] || fail "the README's uninstall line leaves share/doc/brivalto"
echo "== the README's uninstall line removes every file and the documentation folder"
echo "check-package: $deb passes (source $source_dir)"

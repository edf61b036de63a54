#!/usr/bin/env bash
# Builds the Debian packages, for this machine and for arm64 and armhf
# (cross-built), checks their fields and files, runs lintian on each (no
# error or warning may remain), checks that each executable is hardened,
# needs the C library alone and that the installed README names no file the
# package lacks, unpacks each into a scratch directory and runs the unpacked
# executable on the example: the native run must succeed and write the
# shipped example screens (the header date aside), an ARM one, under
# qemu-user, give the native one's screens, console bytes and exit statuses
# byte for byte, also on a few other command lines (scripts/cross.sh). Also
# checks that `cmake --install --strip` puts the same files at their places
# under a prefix, the service naming the executable installed there, and
# that the README's uninstall line takes them and the folders the install
# made away again, and no other folder. Needs cmake, g++, g++-aarch64-linux-gnu,
# g++-arm-linux-gnueabihf, qemu-user, dpkg-deb, dpkg-shlibdeps (Debian:
# dpkg-dev), gzip, readelf (binutils) and lintian.
#
#   bash scripts/check-package.sh          # all three
#   bash scripts/check-package.sh native   # this machine's alone
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
source scripts/cross.sh
case "${1:-all}" in
  all) architectures=(native arm64 armhf) ;;
  native) architectures=(native) ;;
  *)
    echo "usage: $0 [native]" >&2
    exit 2
    ;;
esac

fail() {
  echo "check-package: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r examples "$scratch/examples"

expected="./usr/bin/brivalto
./usr/bin/brivalto-histgen
./usr/bin/brivalto-vorschau
./usr/share/doc/brivalto/README.md
./usr/share/doc/brivalto/brivalto.cfg.example
./usr/share/doc/brivalto/brivalto.logrotate
./usr/share/doc/brivalto/brivalto.path
./usr/share/doc/brivalto/brivalto.service
./usr/share/doc/brivalto/changelog.gz
./usr/share/doc/brivalto/copyright
./usr/share/man/man1/brivalto-histgen.1.gz
./usr/share/man/man1/brivalto-vorschau.1.gz
./usr/share/man/man1/brivalto.1.gz"

# Builds the package for $1 (native, arm64, armhf) in $build with the
# workflow preset $preset and checks it, unpacked in $scratch/root-$1.
check_package() {
  local arch=$1
  rm -f "$build"/brivalto_*.deb
  cmake --workflow --preset "$preset"
  local debs=("$build"/brivalto_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in $build, found: ${debs[*]}"
  deb=${debs[0]}
  echo "== $deb"

  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = brivalto ] || fail "Package is '$(field Package)'"
  [ "$(field Maintainer)" = "Brivalto developers <brivalto@example.org>" ] ||
    fail "Maintainer is '$(field Maintainer)'"
  [ -n "$(field Description)" ] || fail "no Description"
  local architecture
  architecture=$([ "$arch" = native ] && dpkg --print-architecture || echo "$arch")
  [ "$(field Architecture)" = "$architecture" ] || fail "Architecture is '$(field Architecture)', not $architecture"
  [ "$(basename "$deb")" = "brivalto_$(field Version)_$architecture.deb" ] ||
    fail "the package is named $(basename "$deb")"
  local libc
  libc=$(sed -En 's/^libc6 \(>= ([0-9]+\.[0-9]+)\)$/\1/p' <<<"$(field Depends)")
  [ -n "$libc" ] || fail "Depends is not the C library alone (were the dependencies computed?): '$(field Depends)'"

  # The files, each at its Debian place, and nothing else.
  local root=$scratch/root-$arch
  dpkg-deb -x "$deb" "$root"
  found=$(cd "$root" && find . -type f | LC_ALL=C sort)
  [ "$found" = "$expected" ] || fail "package files differ:
  $(diff <(echo "$expected") <(echo "$found") || true)"
  for program in brivalto brivalto-vorschau brivalto-histgen; do
    [ -x "$root/usr/bin/$program" ] || fail "$program is not executable"
    gzip -dc "$root/usr/share/man/man1/$program.1.gz" | cmp -s - "docs/$program.1" ||
      fail "the packaged man page is not docs/$program.1"
  done
  cmp -s "$root/usr/share/doc/brivalto/brivalto.cfg.example" docs/brivalto.cfg.example ||
    fail "the packaged example configuration is not docs/brivalto.cfg.example"
  local doc=$root/usr/share/doc/brivalto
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
  local exe program
  for program in brivalto brivalto-vorschau brivalto-histgen; do
    exe=$root/usr/bin/$program
    if [ "$arch" != native ]; then
      local misfits
      cross_arch "$arch"
      misfits=$(cross_header_misfits "$exe") || fail "the packaged $program is not an $arch executable: $misfits"
    fi
    # Read whole first: grep -q ending a pipe early would fail it under pipefail.
    local sections header segments dynamic symbols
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
    echo "== $program hardened: PIE, full RELRO, BIND_NOW, stack protector, fortified sources"

    # The C library alone, at no later version than Depends names: for a cross
    # build packaging.cmake names it, as dpkg-shlibdeps finds no target library.
    local others newest
    others=$(sed -En 's/.*\(NEEDED\).*\[(.*)\]/\1/p' <<<"$dynamic" |
      grep -Ev '^(libc\.so\.6|libm\.so\.6|ld-linux[-a-z0-9_]*\.so\.[0-9]+)$' || true)
    [ -z "$others" ] || fail "the executable needs libraries besides the C library: $others"
    newest=$(readelf -V "$exe" | grep -oE 'GLIBC_[0-9]+\.[0-9]+' | sed 's/GLIBC_//' | sort -uV | tail -1)
    [ "$(printf '%s\n' "$newest" "$libc" | sort -V | tail -1)" = "$libc" ] ||
      fail "the executable needs the C library $newest, Depends names $libc"
    echo "== $program needs the C library alone, $newest at the most (Depends: libc6 (>= $libc))"
  done

  # Only what is shipped is built.
  for tool in brivalto-floor brivalto-bench brivalto_tests; do
    [ ! -e "$build/$tool" ] || fail "the package build made $tool, which it does not ship"
  done

  # lintian: no error and no warning. Informational tags that remain (German
  # words taken for English misspellings, the compiler's .comment section)
  # are printed.
  if command -v lintian >/dev/null; then
    local tags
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
}

# The unpacked native executable, started in $scratch/run beside the copy
# of examples/, where the example configuration's paths lead.
native_command=("$scratch/root-native/usr/bin/brivalto")

build=build-package preset=package
check_package native
cross_run_case "$scratch" unpacked example "${native_command[@]}"
run=$scratch/unpacked/example
status=$(cat "$run/status")
[ "$status" -eq 0 ] || fail "the unpacked brivalto ended with exit status $status:
$(iconv -f CP437 -t UTF-8 "$run/console.out")"
[ "$(tail -c 8 "$run/console.out")" = $'Fertig\r' ] ||
  fail "the run's console output does not end with Fertig and CR LF"

# The header's date is the day of the run; everything else must match.
without_date() {
  LC_ALL=C sed -E 's/(\x1b\[0m\x1b\[1m\x1b\[37m\x1b\[44m)[0-9]{2}\.[0-9]{2}\.[0-9]{2}/\1DD.MM.YY/' "$1"
}
for screen in outgoing.ans incoming.ans; do
  [ "$(without_date "$run/$screen" | LC_ALL=C grep -c 'DD\.MM\.YY')" = 1 ] ||
    fail "$screen: no header date found"
  cmp -s <(without_date "$run/$screen") <(without_date "examples/$screen") ||
    fail "$screen differs from examples/$screen"
done
echo "== the unpacked brivalto wrote both example screens"

# The unpacked preview shows those very screens and writes nothing.
(cd "$scratch/run" && "$scratch/root-native/usr/bin/brivalto-vorschau" -c ../examples/brivalto.cfg \
  >"$scratch/preview.out" 2>"$scratch/preview.err") ||
  fail "the unpacked brivalto-vorschau failed: $(iconv -f CP437 -t UTF-8 "$scratch/preview.err")"
cmp -s "$scratch/preview.out" <(cat "$run/outgoing.ans" "$run/incoming.ans") ||
  fail "the unpacked brivalto-vorschau did not show the screens the run wrote"
# A history made with the unpacked generator, as the README's set-up does.
printf '%s\n' "2026-10-01 00:00 2:240/5 0 0 0 first" "2026-11-02 03:12 2:240/5 184 48213 1204882 Hub" |
  "$scratch/root-native/usr/bin/brivalto-histgen" "$scratch/made.his" ||
  fail "the unpacked brivalto-histgen failed"
[ "$(wc -c <"$scratch/made.his")" = 204 ] || fail "the unpacked brivalto-histgen wrote no two records"
echo "== the unpacked brivalto-vorschau shows them, and brivalto-histgen writes a history"

# cmake --install puts the same files under a prefix, the executable
# stripped. The prefix holds what a fresh system's /usr/local holds of the
# folders: bin and share/man, empty.
mkdir -p "$scratch/prefix/bin" "$scratch/prefix/share/man"
folders() { (cd "$scratch/prefix" && find . -type d | LC_ALL=C sort); }
folders_before=$(folders)
cmake --install "$build" --prefix "$scratch/prefix" --strip >/dev/null
found=$(cd "$scratch/prefix" && find . -type f | LC_ALL=C sort)
# And the record of the install, which the package has no need of.
installed=$(printf '%s\n' "${expected//.\/usr\//./}" ./share/doc/brivalto/installed-files.txt | LC_ALL=C sort)
[ "$found" = "$installed" ] || fail "installed files differ:
$(diff <(echo "$installed") <(echo "$found") || true)"
echo "== cmake --install --strip put the files at bin, share/man/man1 and share/doc/brivalto"

# The installed service runs the executable where it was installed, and
# passes systemd-analyze verify (which finds no executable otherwise).
service=$scratch/prefix/share/doc/brivalto/brivalto.service
[ "$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$service")" = "$scratch/prefix/bin/brivalto" ] ||
  fail "the installed service does not run $scratch/prefix/bin/brivalto: $(grep ExecStart= "$service")"
cmp -s <(sed "s|^ExecStart=$scratch/prefix/bin/|ExecStart=/usr/bin/|" "$service") docs/brivalto.service ||
  fail "the installed service differs from docs/brivalto.service in more than the executable's place"
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify --man=no "$service" "$scratch/prefix/share/doc/brivalto/brivalto.path" ||
    fail "the installed units fail systemd-analyze verify"
  echo "== the installed units name the installed executable and pass systemd-analyze verify"
elif [ "${CI:-}" = true ]; then
  fail "systemd-analyze is not installed (Debian: systemd)"
fi

# The README's line that removes them again: every file and the folders the
# install made, and no other folder. A second install, as after a rebuild,
# makes no folder, and the line still removes those the first made; an
# install into another prefix from the same build folder, in between, keeps
# its own record, and the line removes it there alike.
mkdir "$scratch/other prefix"
cmake --install "$build" --prefix "$scratch/other prefix/usr" >/dev/null
cmake --install "$build" --prefix "$scratch/prefix" --strip >/dev/null
uninstall=$(grep -m1 -xF "sudo xargs -d '\\n' rm -dv < /usr/local/share/doc/brivalto/installed-files.txt" README.md) ||
  fail "the README has no uninstall line"
for prefix in "$scratch/prefix" "$scratch/other prefix/usr"; do
  bash -c "$(sed "s|sudo ||g; s|/usr/local|'$prefix'|g" <<<"$uninstall")" >/dev/null ||
    fail "the README's uninstall line failed for $prefix"
done
left=$(cd "$scratch/prefix" && find . -type f)
[ -z "$left" ] || fail "the README's uninstall line leaves files: $left"
[ "$(folders)" = "$folders_before" ] || fail "the README's uninstall line leaves other folders than were there:
$(diff <(echo "$folders_before") <(folders) || true)"
[ -z "$(ls -A "$scratch/other prefix")" ] || fail "the README's uninstall line leaves in the other prefix: $(cd "$scratch/other prefix" && find .)"
echo "== the README's uninstall line removes, under each of two prefixes, every file and the folders the install made, and only those"

# The ARM packages: their executables, unpacked, under qemu-user with the
# cross toolchain's C library, beside the native one.
for arch in "${architectures[@]:1}"; do
  build=build-package-$arch preset=package-$arch
  check_package "$arch"
  cross_arch "$arch"
  emulator=$(cross_emulator "$build")
  [ -x "$emulator" ] || fail "no emulator recorded in $build/CMakeCache.txt"
  cross_command=("$emulator" -L "/usr/$cross_triplet" "$scratch/root-$arch/usr/bin/brivalto")
  cross_compare_with_native "$scratch" "$arch" || fail "the unpacked $arch brivalto differs from the native one"
done
echo "check-package: the packages for ${architectures[*]} pass (source $source_dir)"

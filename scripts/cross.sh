# shellcheck shell=bash disable=SC2034,SC2154
# What the cross checks share, sourced by ci-cross.sh and check-package.sh:
# what each architecture is, and the runs of a cross executable beside the
# native one, compared byte for byte. cross_triplet and cross_header are set
# here for them; native_command and cross_command are theirs to set.

# cross_arch ARCH sets cross_triplet, the Debian cross toolchain's prefix,
# under whose /usr/<triplet> its C library lies, and cross_header, the lines
# readelf -h shows for an executable of ARCH; false for an architecture it
# does not know.
cross_arch() {
  case $1 in
    s390x)
      cross_triplet=s390x-linux-gnu
      cross_header=('Class: +ELF64' 'Data: .*big endian' 'Machine: +IBM S/390')
      ;;
    arm64)
      cross_triplet=aarch64-linux-gnu
      cross_header=('Class: +ELF64' 'Data: .*little endian' 'Machine: +AArch64')
      ;;
    armhf)
      cross_triplet=arm-linux-gnueabihf
      cross_header=('Class: +ELF32' 'Data: .*little endian' 'Machine: +ARM$' 'Flags: .*hard-float ABI')
      ;;
    *) return 1 ;;
  esac
}

# Prints what in the ELF header of the executable $1 does not fit the
# architecture cross_arch was last given, and is false then: a comparison
# with the native build means something only for an executable of it.
cross_header_misfits() {
  local elf line misfit=0
  elf=$(readelf -h "$1")
  for line in "${cross_header[@]}"; do
    grep -Eq "^ *$line" <<<"$elf" || {
      echo "no '$line'"
      misfit=1
    }
  done
  return "$misfit"
}

# The emulator the configuration of the build folder $1 found
# (cmake/cross-linux.cmake).
cross_emulator() {
  sed -n 's/^BRIVALTO_QEMU:FILEPATH=//p' "$1/CMakeCache.txt"
}

# The command lines both builds run, each in a fresh folder beside a copy of
# examples/, whose configuration names its paths relative to such a folder.
cross_cases=(example help version unknown missing)
cross_case_arguments() {
  case $1 in
    example) echo "-c ../examples/brivalto.cfg" ;;
    help) echo "-h" ;;
    version) echo "-v" ;;
    unknown) echo "-x" ;;
    missing) echo "-c ../examples/missing.cfg" ;;
  esac
}

# Runs the command "${@:4}" on the case $3 in $1/run beside $1/examples; the
# screens it wrote, the names of its files, standard output, standard error
# and exit status are kept in $1/$2/CASE.
cross_run_case() {
  local scratch=$1 name=$2 case=$3
  shift 3
  local folder=$scratch/run kept=$scratch/$name/$case
  rm -rf "$folder" "$kept"
  mkdir -p "$folder" "$kept"
  local status=0
  # shellcheck disable=SC2046 # the arguments are words without blanks
  (cd "$folder" && "$@" $(cross_case_arguments "$case") >"$kept/console.out" 2>"$kept/console.err") ||
    status=$?
  echo "$status" >"$kept/status"
  ls -A "$folder" >"$kept/files"
  cp "$folder"/*.ans "$kept/" 2>/dev/null || true
}

# Runs every case with the commands in the arrays native_command and
# cross_command (absolute paths) in the scratch folder $1, which holds a
# copy of examples/, and compares what the runs gave; $2 names the cross
# build. False, saying what differs, unless all is byte for byte the same
# and the example ran without a fault.
cross_compare_with_native() {
  local scratch=$1 arch=$2 attempt day case file one other failed=0
  # The screens carry the day of the run: both runs must fall on the same day.
  for attempt in 1 2; do
    day=$(date +%Y%m%d)
    for case in "${cross_cases[@]}"; do
      cross_run_case "$scratch" native "$case" "${native_command[@]}"
      cross_run_case "$scratch" "$arch" "$case" "${cross_command[@]}"
    done
    [ "$(date +%Y%m%d)" = "$day" ] && break
    if [ "$attempt" = 2 ]; then
      echo "FAIL: the date changed during both attempts" >&2
      return 1
    fi
    echo "== the date changed between the runs; running all again"
  done
  for case in "${cross_cases[@]}"; do
    for file in outgoing.ans incoming.ans console.out console.err status files; do
      one=$scratch/native/$case/$file other=$scratch/$arch/$case/$file
      [ -e "$one" ] || [ -e "$other" ] || continue
      if cmp "$one" "$other"; then
        echo "same: $case $file ($(wc -c <"$one") bytes)"
      else
        echo "FAIL: $case: $file differs between the native and the $arch build" >&2
        diff <(od -Ad -tx1 "$one") <(od -Ad -tx1 "$other") | head -20 >&2 || true
        failed=1
      fi
    done
  done
  if [ "$(cat "$scratch/native/example/status")" != 0 ]; then
    echo "FAIL: the example run ended with status $(cat "$scratch/native/example/status")" >&2
    failed=1
  fi
  if [ "$failed" != 0 ]; then
    echo "FAIL: $arch output is not byte-identical to the native build's" >&2
    return 1
  fi
  echo "== $arch screens, console output and exit statuses are byte-identical to the native build's"
}

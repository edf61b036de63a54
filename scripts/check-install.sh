#!/usr/bin/env bash
# Installs the Debian package built by check-package.sh, as the README says,
# and checks what the README promises of the installed tool: the set-up,
# event and crontab lines taken from the README run as written, as the
# account `bbs` that owns the screens (with the mailbox folders moved into a
# scratch directory); the example systemd units pass `systemd-analyze
# verify`, the service's sandbox is rated 1.0 or lower by `systemd-analyze
# security`, and every system call its commands make passes its filter
# (where strace is installed); the logrotate snippet rotates the log in a
# folder its group may write; and `apt remove` takes every file away again.
#
# It changes the system, so it runs only as root and only in CI (CI=true)
# or when BRIVALTO_INSTALL_CHECK=1; otherwise it says so and exits 0.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "check-install: $*" >&2
  exit 1
}

if [ "$(id -u)" != 0 ] || { [ "${CI:-}" != true ] && [ "${BRIVALTO_INSTALL_CHECK:-}" != 1 ]; }; then
  echo "check-install: skipped: it installs a package, so it runs only as root with CI=true or BRIVALTO_INSTALL_CHECK=1"
  exit 0
fi
debs=(build-package/brivalto_*.deb)
[ -f "${debs[0]}" ] || fail "no package in build-package/: run scripts/check-package.sh first"
dpkg -s brivalto >/dev/null 2>&1 && fail "brivalto is installed already; this check would remove it"

scratch=$(mktemp -d)
chmod 755 "$scratch"
# The README's account: made for the check where it is missing, and removed after.
made_account=
cleanup() {
  rm -rf "$scratch"
  dpkg -r brivalto >/dev/null 2>&1 || true
  if [ -n "$made_account" ]; then userdel bbs 2>/dev/null || true; fi
}
trap cleanup EXIT
if ! id bbs >/dev/null 2>&1; then
  useradd --system --user-group --no-create-home --shell /usr/sbin/nologin bbs
  made_account=yes
fi
as_bbs() { runuser -u bbs -- "$@"; }

echo "== apt-get install ./${debs[0]}"
apt-get install -y --no-install-recommends "./${debs[0]}" >/dev/null
command -v brivalto >/dev/null || fail "brivalto is not on the search path after installing"
[ "$(command -v brivalto)" = /usr/bin/brivalto ] || fail "brivalto is not /usr/bin/brivalto"

# A line of the README that starts with `start`, the first one there is.
readme_line() {
  local line
  line=$(awk -v start="$1" 'index($0, start) == 1 { print; exit }' README.md)
  [ -n "$line" ] || fail "the README has no line starting with: $1"
  printf '%s\n' "$line"
}
# The README's /home/bbs is the scratch mailbox folder.
in_scratch() { sed "s|/home/bbs|$scratch/bbs|g" <<<"$1"; }

setup=$(readme_line "cp /usr/share/doc/brivalto/brivalto.cfg.example ")
try=$(readme_line "brivalto -c /home/bbs/brivalto.cfg")
event=$(readme_line "{ echo; date -Iseconds; /usr/bin/brivalto -c /home/bbs/brivalto.cfg; } >>")
crontab=$(readme_line "*/10 * * * * ")
crontab_command=$(cut -d' ' -f6- <<<"$crontab")

mkdir -p "$scratch/bbs/screens" "$scratch/fd"
cp examples/outbound.his examples/inbound.his "$scratch/fd/"
chown -R bbs:bbs "$scratch/bbs"
echo "== the README's set-up line, as bbs: $setup"
as_bbs bash -c "$(in_scratch "$setup")"
# "set the mailer directory, the two screen files and the BBS name"
sed -i "s|^pfad .*|pfad $scratch/fd/|; s|/home/bbs/|$scratch/bbs/|" "$scratch/bbs/brivalto.cfg"
chown bbs:bbs "$scratch/bbs/brivalto.cfg"

run_line() {
  local what=$1 line=$2
  echo "== the README's $what: $line"
  rm -f "$scratch/bbs/screens"/*.ans
  local status=0
  (cd / && as_bbs bash -c "$(in_scratch "$line")" >"$scratch/console" 2>&1) || status=$?
  [ "$status" = 0 ] || fail "$what ended with status $status: $(iconv -f CP437 -t UTF-8 "$scratch/console")"
  [ -s "$scratch/bbs/screens/outgoing.ans" ] && [ -s "$scratch/bbs/screens/incoming.ans" ] ||
    fail "$what wrote no screens"
}
run_line "try line" "$try"
[ "$(tail -c 8 "$scratch/console")" = $'Fertig\r' ] || fail "the try line does not end with Fertig"
rm -f "$scratch/bbs/brivalto.log"
run_line "event line" "$event"
run_line "crontab command" "$crontab_command"
[ "$(grep -c $'^Fertig\r$' "$scratch/bbs/brivalto.log")" = 2 ] ||
  fail "the log does not hold the event's and the crontab's run"

echo "== systemd-analyze verify on the installed units"
doc=/usr/share/doc/brivalto
if command -v systemd-analyze >/dev/null; then
  # Offline: the units' own settings and their executable; no systemd runs.
  systemd-analyze verify "$doc/brivalto.service" "$doc/brivalto.path"
  echo "the units pass"
  rating=$(systemd-analyze security --offline=yes "$doc/brivalto.service" 2>&1 | tail -1)
  echo "$rating"
  # The threshold is in tenths: 10 is 1.0.
  systemd-analyze security --offline=yes --threshold=10 "$doc/brivalto.service" >/dev/null 2>&1 ||
    fail "the service's sandbox is rated above 1.0: $rating"
else
  fail "systemd-analyze is not installed (Debian: systemd)"
fi

# No systemd runs here, so the filter is checked against the calls the
# service's commands make, traced as bbs on the scratch mailbox.
echo "== the service's system calls against its SystemCallFilter"
# The system calls of filter sets, their groups expanded.
expand_calls() {
  local item
  for item in "$@"; do
    case $item in
      @*) expand_calls $(systemd-analyze syscall-filter "$item" | awk 'NR > 1 && $1 !~ /^#/ { print $1 }') ;;
      *) echo "$item" ;;
    esac
  done
}
allowed=""
while read -r filter; do
  case $filter in
    "~"*) allowed=$(grep -vxF -f <(expand_calls ${filter#\~} | sort -u) <<<"$allowed" || true) ;;
    *) allowed=$(printf '%s\n%s\n' "$allowed" "$(expand_calls $filter)" | grep . | sort -u) ;;
  esac
done < <(sed -n 's/^SystemCallFilter=//p' "$doc/brivalto.service")
[ -n "$allowed" ] || fail "the service has no allow list of system calls"
grep -qx fchown <<<"$allowed" || fail "the filter denies fchown, which keeps a screen's group"
if command -v strace >/dev/null; then
  mapfile -t commands < <(sed -n 's/^ExecStartPre=//p; s/^ExecStart=//p' "$doc/brivalto.service")
  for command in "${commands[@]}"; do
    read -ra words <<<"$(in_scratch "$command")"
    trace=$scratch/bbs/trace
    rm -f "$trace"
    (cd / && as_bbs strace -qq -o "$trace" "${words[@]}" >/dev/null 2>&1) || fail "traced, $command failed"
    calls=$(grep -oE '^[a-z0-9_]+\(' "$trace" | tr -d '(' | sort -u)
    rm -f "$trace"
    denied=$(grep -vxF -f <(echo "$allowed") <<<"$calls" || true)
    [ -z "$denied" ] || fail "$command makes system calls the service's filter denies: $denied"
    echo "$command: $(wc -l <<<"$calls") system calls, all allowed"
  done
else
  echo "strace is not installed: the calls were not traced (Debian: strace)"
fi

echo "== logrotate on the installed snippet, the log in a folder its group may write"
if command -v logrotate >/dev/null; then
  in_scratch "$(cat "$doc/brivalto.logrotate")" >"$scratch/logrotate.conf"
  chmod 775 "$scratch/bbs"
  [ "$(stat -c %U "$scratch/bbs/brivalto.log")" = bbs ] || fail "the log does not belong to bbs"
  logrotate -f -s "$scratch/logrotate.state" "$scratch/logrotate.conf" >"$scratch/logrotate.out" 2>&1 ||
    fail "logrotate fails on the snippet: $(cat "$scratch/logrotate.out")"
  [ -f "$scratch/bbs/brivalto.log.1.gz" ] && [ ! -e "$scratch/bbs/brivalto.log" ] ||
    fail "logrotate did not rotate the log: $(cat "$scratch/logrotate.out")"
  [ "$(stat -c %U "$scratch/bbs/brivalto.log.1.gz")" = bbs ] || fail "the rotated log does not belong to bbs"
  echo "the snippet rotates the log as its owner"
else
  fail "logrotate is not installed"
fi

echo "== apt-get remove brivalto"
files=$(dpkg -L brivalto | while read -r path; do [ -f "$path" ] && echo "$path"; done)
apt-get remove -y brivalto >/dev/null
for path in $files; do
  [ ! -e "$path" ] || fail "$path is still there after removing the package"
done
echo "check-install: the README's lines run on the installed package, and removing it leaves none of its files"

#!/usr/bin/env bash
# Installs the Debian package built by check-package.sh, as the README says,
# and checks what the README promises of the installed tool: the set-up,
# event and crontab lines taken from the README run as written (with the
# mailbox folders moved into a scratch directory), the example systemd units
# pass `systemd-analyze verify`, the logrotate snippet parses, and
# `apt remove` takes every file away again.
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
trap 'rm -rf "$scratch"; dpkg -r brivalto >/dev/null 2>&1 || true' EXIT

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
event=$(readme_line "/usr/bin/brivalto -c /home/bbs/brivalto.cfg >>")
crontab=$(readme_line "*/10 * * * * ")
crontab_command=$(cut -d' ' -f6- <<<"$crontab")

mkdir -p "$scratch/bbs/screens" "$scratch/fd"
cp examples/outbound.his examples/inbound.his "$scratch/fd/"
echo "== the README's set-up line: $setup"
bash -c "$(in_scratch "$setup")"
# "set the mailer directory, the two screen files and the BBS name"
sed -i "s|^pfad .*|pfad $scratch/fd/|; s|/home/bbs/|$scratch/bbs/|" "$scratch/bbs/brivalto.cfg"

run_line() {
  local what=$1 line=$2
  echo "== the README's $what: $line"
  rm -f "$scratch/bbs/screens"/*.ans
  local status=0
  (cd / && bash -c "$(in_scratch "$line")" >"$scratch/console" 2>&1) || status=$?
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
else
  fail "systemd-analyze is not installed (Debian: systemd)"
fi

echo "== logrotate -d on the installed snippet"
if command -v logrotate >/dev/null; then
  in_scratch "$(cat "$doc/brivalto.logrotate")" >"$scratch/logrotate.conf"
  logrotate -d -s "$scratch/logrotate.state" "$scratch/logrotate.conf" >"$scratch/logrotate.out" 2>&1 ||
    fail "logrotate rejects the snippet: $(cat "$scratch/logrotate.out")"
  grep -q "$scratch/bbs/brivalto.log" "$scratch/logrotate.out" || fail "logrotate did not consider the log"
  echo "the snippet parses and names the log"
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

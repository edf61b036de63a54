#!/usr/bin/env bash
# The log a sysop follows. Each documented way to run the tool runs three
# times into one log, a good run, a configuration failure (whose last line
# has no line end) and a good run again; each run must begin on a dated line
# of its own, today's, and the log must keep all three (>>), each under a
# kilobyte or so. Before each dated line stands what the README says the echo
# leaves: an empty line where the log began or a run ended with a line end,
# and the configuration failure's last line, ended by the echo, after it.
#
#   check-log.sh linux [EXE]     the README's event line, its crontab line (by
#                                /bin/sh, as cron runs it) and the commands of
#                                docs/brivalto.service, appended as systemd
#                                appends; EXE (build/brivalto) for /usr/bin/brivalto
#   check-log.sh windows EXE     the batch file of the README and of
#                                docs/windows/README.TXT (the same lines) under
#                                wine, with EXE as C:\BBS\BRIVALTO.EXE; cmd must
#                                not complain, also before the first log, and
#                                a log of more than a megabyte is moved aside
#
# The Windows part uses $WINEPREFIX (build-windows/wineprefix by default).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

fail() {
  echo "check-log: $*" >&2
  exit 1
}

system=${1:-}
exe=${2:-}
case $system in
  linux) exe=${exe:-build/brivalto} ;;
  windows) [ -n "$exe" ] || fail "usage: check-log.sh windows EXE" ;;
  *) fail "usage: check-log.sh linux [EXE] | check-log.sh windows EXE" ;;
esac
[ -f "$exe" ] || fail "no executable $exe"
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Checks a log of three runs. $2: the start of today's dated line, as the
# platform writes it, a regular expression; $3: what may follow it.
check_log() {
  local log=$1 date=$2 rest=$3 what=$4
  tr -d '\r' <"$log" >"$scratch/log.lf"
  local starts
  mapfile -t starts < <(grep -n '^   Verwende Konfigurationsfile: ' "$scratch/log.lf" | cut -d: -f1)
  [ "${#starts[@]}" = 3 ] || fail "$what: the log holds ${#starts[@]} runs, not 3:
$(cat "$scratch/log.lf")"
  local dated
  dated=$(grep -cE "$date" "$scratch/log.lf" || true)
  [ "$dated" = 3 ] || fail "$what: the log has $dated lines with today's date, not one for each of 3 runs:
$(cat "$scratch/log.lf")"
  local start line run=0 before expected
  for start in "${starts[@]}"; do
    run=$((run + 1))
    line=$(sed -n "$((start - 1))p" "$scratch/log.lf")
    grep -qE "^$date$rest\$" <<<"$line" ||
      fail "$what: the run at line $start does not begin on a dated line of its own, but after: '$line'"
    # The echo: an empty line, or the end of the failure's last line.
    [ "$run" = 3 ] && expected='Konfigurations-Fehler - beendet' || expected=''
    [ "$run" != 1 ] || [ "$start" = 3 ] ||
      fail "$what: the log does not begin with the echo's empty line and the date"
    before=$(sed -n "$((start - 2))p" "$scratch/log.lf")
    [ "$before" = "$expected" ] ||
      fail "$what: before the date of run $run stands '$before', not '$expected'"
  done
  grep -q '^Konfigurations-Fehler - beendet$' "$scratch/log.lf" ||
    fail "$what: the second run's configuration failure is not in the log on a line of its own"
  [ "$(grep -c '^Fertig$' "$scratch/log.lf")" = 2 ] || fail "$what: the good runs did not both end with Fertig"
  local size
  size=$(wc -c <"$log")
  [ "$size" -lt 3584 ] || fail "$what: three runs wrote $size bytes, more than about a kilobyte each"
  echo "$what: 3 runs, each on a dated line of its own ($size bytes)"
}

# Breaks the configuration for the second run and mends it for the third.
break_config() { cp "$1" "$1.good" && printf 'unbekannt 1\r\n' >>"$1"; }
mend_config() { mv "$1.good" "$1"; }

linux() {
  local bbs=$scratch/bbs
  mkdir -p "$bbs/screens" "$scratch/fd"
  cp examples/outbound.his examples/inbound.his "$scratch/fd/"
  sed "s|^pfad .*|pfad $scratch/fd/|; s|/home/bbs/|$bbs/|" docs/brivalto.cfg.example >"$bbs/brivalto.cfg"
  local in_scratch="s|/home/bbs|$bbs|g; s|/usr/bin/brivalto|$exe|g"

  local event crontab
  # One reader, no pipe: a grep that stops at its first match would end the
  # grep before it with SIGPIPE, which pipefail takes for no match.
  event=$(awk '!/^\*\/10 / && /\/usr\/bin\/brivalto -c \/home\/bbs\/brivalto\.cfg.*>/ { print; exit }' README.md)
  [ -n "$event" ] || fail "the README has no event line"
  crontab=$(grep -m1 '^\*/10 \* \* \* \* ' README.md) || fail "the README has no crontab line"
  crontab=$(cut -d' ' -f6- <<<"$crontab")
  grep -q '%' <<<"$crontab" && fail "the crontab line holds a %, which cron takes for a line end"
  local today
  today=$(date +%F)
  local date="($today|$(date -d tomorrow +%F))T[0-9]{2}:[0-9]{2}:[0-9]{2}"
  local rest='[+-][0-9]{2}:[0-9]{2}'

  local way line status
  for way in event crontab; do
    [ "$way" = event ] && line=$event || line=$crontab
    rm -f "$bbs/brivalto.log"
    for run in 1 2 3; do
      [ "$run" = 2 ] && break_config "$bbs/brivalto.cfg"
      status=0
      (cd / && /bin/sh -c "$(sed "$in_scratch" <<<"$line")") || status=$?
      [ "$run" = 2 ] && mend_config "$bbs/brivalto.cfg"
      [ "$status" = "$([ "$run" = 2 ] && echo 1 || echo 0)" ] || fail "the $way line, run $run: exit status $status"
    done
    check_log "$bbs/brivalto.log" "$date" "$rest" "the README's $way line"
  done

  # The service: its Exec lines in order, each appended to the log as
  # systemd does with StandardOutput=append: and StandardError=append:.
  local unit=docs/brivalto.service out err
  out=$(sed -n 's/^StandardOutput=append://p' "$unit")
  err=$(sed -n 's/^StandardError=append://p' "$unit")
  [ -n "$out" ] && [ "$out" = "$err" ] || fail "the service does not append both streams to one log"
  local log
  log=$(sed "$in_scratch" <<<"$out")
  local commands
  mapfile -t commands < <(sed -n 's/^ExecStartPre=//p; s/^ExecStart=//p' "$unit")
  [ "${#commands[@]}" -ge 2 ] || fail "the service has no command before the run"
  rm -f "$log"
  for run in 1 2 3; do
    [ "$run" = 2 ] && break_config "$bbs/brivalto.cfg"
    for command in "${commands[@]}"; do
      # No shell runs them: plain words, no quotes, no specifiers.
      grep -qE "[\"'%\\\\;|&<>]" <<<"$command" && fail "the service's command needs a shell: $command"
      local words
      read -ra words <<<"$(sed "$in_scratch" <<<"$command")"
      (cd / && "${words[@]}") >>"$log" 2>&1 || true
    done
    [ "$run" = 2 ] && mend_config "$bbs/brivalto.cfg"
  done
  check_log "$log" "$date" "$rest" "the service's commands"
}

windows() {
  export WINEPREFIX=${WINEPREFIX:-$repo/build-windows/wineprefix} WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  command -v wine >/dev/null || fail "wine is not installed"
  [ -d "$WINEPREFIX/drive_c" ] || wine wineboot --init >/dev/null 2>&1

  # The batch file, as the README and README.TXT give it.
  awk '/^```bat$/ { on = 1; next } /^```$/ { if (on && keep) exit; on = 0 }
       on && /^@ECHO OFF$/ { keep = 1 } on && keep' README.md >"$scratch/readme.bat"
  tr -d '\r' <docs/windows/README.TXT |
    awk '/^    @ECHO OFF$/ { keep = 1 } keep && !/^    / { exit } keep { print substr($0, 5) }' \
      >"$scratch/readme-txt.bat"
  [ -s "$scratch/readme.bat" ] || fail "the README has no batch file beginning with @ECHO OFF"
  cmp -s "$scratch/readme.bat" "$scratch/readme-txt.bat" ||
    fail "the batch files of README.md and README.TXT differ:
$(diff "$scratch/readme.bat" "$scratch/readme-txt.bat" || true)"
  grep -q 'ECHO %DATE% %TIME%' "$scratch/readme.bat" || fail "the batch file writes no date"

  local drive_c=$WINEPREFIX/drive_c
  rm -rf "$drive_c/BBS" "$drive_c/FD"
  mkdir -p "$drive_c/BBS/SCREENS" "$drive_c/FD"
  cp "$exe" "$drive_c/BBS/BRIVALTO.EXE"
  cp docs/windows/BRIVALTO-EXAMPLE.CFG "$drive_c/BBS/BRIVALTO.CFG"
  cp examples/outbound.his examples/inbound.his "$drive_c/FD/"
  sed 's/$/\r/' "$scratch/readme.bat" >"$drive_c/BBS/BRIVALTO.BAT"

  # The date as this cmd writes %DATE%, before and after the runs.
  windows_date() { wine cmd /c 'echo %DATE%' </dev/null 2>/dev/null | tr -d '\r\n'; }
  local before after
  before=$(windows_date)
  [ -n "$before" ] || fail "cmd gives no %DATE%"
  local run
  for run in 1 2 3; do
    [ "$run" = 2 ] && break_config "$drive_c/BBS/BRIVALTO.CFG"
    # Its own output would be cmd's complaints: the log takes the run's.
    wine cmd /c 'C:\BBS\BRIVALTO.BAT' </dev/null >"$scratch/cmd.out" 2>&1 || true
    [ "$run" = 2 ] && mend_config "$drive_c/BBS/BRIVALTO.CFG"
    [ ! -s "$scratch/cmd.out" ] || fail "the batch file, run $run$([ "$run" = 1 ] && echo ', before any log'): cmd says:
$(cat "$scratch/cmd.out")"
  done
  after=$(windows_date)
  local quoted
  quoted=$(printf '%s\n%s\n' "$before" "$after" | sort -u | sed 's/[][\.*^$/]/\\&/g' | paste -sd'|')
  [ -s "$drive_c/BBS/SCREENS/OUTGOING.ANS" ] && [ -s "$drive_c/BBS/SCREENS/INCOMING.ANS" ] ||
    fail "the batch file wrote no screens in C:\\BBS\\SCREENS"
  check_log "$drive_c/BBS/BRIVALTO.LOG" "($quoted)" ' [0-9][0-9:.,]*( [AP]M)?' "the batch file under wine"

  # A log of more than a megabyte is moved aside before the run.
  head -c 1000001 /dev/zero >"$drive_c/BBS/BRIVALTO.LOG"
  wine cmd /c 'C:\BBS\BRIVALTO.BAT' </dev/null >"$scratch/cmd.out" 2>&1 || true
  [ ! -s "$scratch/cmd.out" ] || fail "the batch file with a large log: cmd says: $(cat "$scratch/cmd.out")"
  [ "$(wc -c <"$drive_c/BBS/BRIVALTO.OLD")" = 1000001 ] || fail "the large log was not moved to BRIVALTO.OLD"
  [ "$(tail -c 8 "$drive_c/BBS/BRIVALTO.LOG")" = $'Fertig\r' ] ||
    fail "after moving the large log aside, the run did not begin a new one"
  # One run: one start, one end, none of the old log's bytes (its size
  # depends on the hints the day's calls get).
  [ "$(LC_ALL=C grep -ac '^Starte\.\.\.'$'\r''$' "$drive_c/BBS/BRIVALTO.LOG")" = 1 ] &&
    [ "$(LC_ALL=C grep -ac '^Fertig'$'\r''$' "$drive_c/BBS/BRIVALTO.LOG")" = 1 ] &&
    ! LC_ALL=C grep -qaP '\x00' "$drive_c/BBS/BRIVALTO.LOG" ||
    fail "the new log holds more than the one run"
  echo "the batch file under wine: a log of more than a megabyte moved aside, a new one begun"
}

"$system"
echo "check-log: every way to run on $system begins each run on a dated line of its own"

#!/usr/bin/env bash
# Lints the man page with mandoc and with groff, warnings included: any
# message fails. Exits 77, which CTest counts as skipped, when a linter is
# not installed (Debian: mandoc, groff-base).
set -uo pipefail
page=${1:-"$(dirname "$0")/../docs/brivalto.1"}

for tool in mandoc groff; do
  path=$(command -v "$tool" || true)
  if [ -z "$path" ] || [ ! -x "$path" ]; then
    echo "check-man: $tool not found" >&2
    exit 77
  fi
done

failed=0
if ! messages=$(mandoc -T lint -W warning "$page" 2>&1) || [ -n "$messages" ]; then
  printf 'mandoc -T lint -W warning %s:\n%s\n' "$page" "$messages" >&2
  failed=1
fi
if ! messages=$(groff -man -ww -z "$page" 2>&1) || [ -n "$messages" ]; then
  printf 'groff -man -ww -z %s:\n%s\n' "$page" "$messages" >&2
  failed=1
fi
[ "$failed" -eq 0 ] && echo "check-man: $page passes mandoc and groff"
exit "$failed"

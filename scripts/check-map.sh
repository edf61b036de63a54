#!/usr/bin/env bash
# The map of the source tree in docs/DEVELOPMENT.md (section "The source
# tree", its "Every file" list) against the tree: fails naming each file of
# the mapped folders the list leaves out, and each name it gives that is not
# there. In the list, `x.h/.cc/_test.cc` stands for x.h, x.cc and x_test.cc
# (each piece after a / goes after the first name's stem, its part before the
# first dot), and a name ending in / for every file in that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
doc=docs/DEVELOPMENT.md
folders=(src tests bench fuzz tools scripts cmake)

# The files the list names, one path a line; a folder as "path/".
named=$(awk '
  /^## / { on = ($0 == "## The source tree") ; next }
  !on { next }
  /^#### `/ { folder = $0; sub(/^#### `/, "", folder); sub(/`.*/, "", folder); next }
  /^- `/ && folder != "" {
    head = $0; sub(/^- /, "", head); sub(/: .*/, "", head)
    while (match(head, /`[^`]+`/)) {
      token = substr(head, RSTART + 1, RLENGTH - 2); head = substr(head, RSTART + RLENGTH)
      if (token ~ /\/$/) { print folder token; continue }
      n = split(token, piece, "/"); stem = piece[1]; sub(/\..*/, "", stem)
      print folder piece[1]
      for (i = 2; i <= n; i++) print folder stem piece[i]
    }
  }' "$doc")
[ -n "$named" ] || { echo "check-map: $doc has no list of files in its section The source tree" >&2; exit 1; }

# The files of the tree: those git tracks, else those on disk.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  tree=$(git ls-files --cached --others --exclude-standard -- "${folders[@]}" | sort -u)
else
  tree=$(find "${folders[@]}" -type f | sort)
fi

failed=0
while IFS= read -r name; do
  case $name in
    */) [ -d "$name" ] || { echo "check-map: $doc names $name, which is not a folder" >&2; failed=1; } ;;
    *) [ -f "$name" ] || { echo "check-map: $doc names $name, which is not there" >&2; failed=1; } ;;
  esac
done <<<"$named"

# Each file of the tree, unless named or in a named folder.
left_out=$(awk 'NR == FNR { if ($0 ~ /\/$/) folder[$0] = 1; else file[$0] = 1; next }
  !($0 in file) {
    for (f in folder) if (index($0, f) == 1) next
    print
  }' <(printf '%s\n' "$named") <(printf '%s\n' "$tree"))
while IFS= read -r file; do
  [ -z "$file" ] || { echo "check-map: $doc leaves out $file" >&2; failed=1; }
done <<<"$left_out"

[ "$failed" -eq 0 ] && echo "check-map: $doc names every file of ${folders[*]}, and only files that are there"
exit "$failed"

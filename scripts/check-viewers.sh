#!/usr/bin/env bash
# Runs the README's lines for looking at a screen (section "Looking at a
# screen") on the example, as written there with /home/bbs moved into a
# scratch folder. The section begins with the preview: its two lines, run
# with EXE (build/brivalto-vorschau by default) on the example's
# configuration, must put exactly the example's screens on standard output
# (the header's date aside), say on standard error what each lists, and
# leave the screen folder as it was. Then, on the example's two screens,
# the iconv line must show the screen in UTF-8, the aha line must make HTML
# that names every system the screen lists and none it leaves out, its frame
# in a colour other than its background, as a caller's terminal shows it, and the
# ansilove line a PNG 640 pixels wide and 16 high for each line the viewer
# shows. Needs iconv, aha and ansilove (Debian: libc-bin, aha, ansilove).
#
#   check-viewers.sh [EXE]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/brivalto-vorschau}

fail() {
  echo "check-viewers: $*" >&2
  exit 1
}
for tool in iconv aha ansilove; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The README's lines of the section, by how they start.
section=$(awk '/^## Looking at a screen/ { on = 1; next } /^## / { on = 0 } on' README.md)
readme_line() {
  local line
  line=$(awk -v start="$1" 'index($0, start) == 1 { print; exit }' <<<"$section")
  [ -n "$line" ] || fail "the README's section has no line starting with: $1"
  printf '%s\n' "$line"
}
view=$(readme_line "iconv -f CP437 -t UTF-8 /home/bbs/screens/outgoing.ans")
html=$(readme_line "iconv -f CP437 -t UTF-8 /home/bbs/screens/outgoing.ans |")
png=$(readme_line "ansilove ")
[ "$view" != "$html" ] || fail "the README has no plain iconv line before the aha line"

# The preview first: the section's first command, and one that keeps both
# screens in a file.
preview=$(readme_line "brivalto-vorschau -c /home/bbs/brivalto.cfg")
kept=$(readme_line "brivalto-vorschau -c /home/bbs/brivalto.cfg >")
[ "$preview" != "$kept" ] || fail "the README has no plain preview line before the one that keeps it"
first=$(awk '/^```sh$/ { getline; print; exit }' <<<"$section")
[ "$first" = "$preview" ] || fail "the section does not begin with the preview, but with: $first"
[ -x "$exe" ] || fail "no executable $exe: build it first, or name it"
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")

mkdir -p "$scratch/bbs/screens"
sed "s|^pfad .*|pfad $PWD/examples/\r|; s|^outbound .*|outbound $scratch/bbs/screens/outgoing.ans\r|;
     s|^inbound .*|inbound $scratch/bbs/screens/incoming.ans\r|" examples/brivalto.cfg >"$scratch/bbs/brivalto.cfg"
echo "old screen" >"$scratch/bbs/screens/outgoing.ans"
before=$(ls -l --time-style=full-iso "$scratch/bbs/screens")
# The header's date is the day of the run; everything else must match.
without_date() {
  LC_ALL=C sed -E 's/(\x1b\[0m\x1b\[1m\x1b\[37m\x1b\[44m)[0-9]{2}\.[0-9]{2}\.[0-9]{2}/\1DD.MM.YY/g' "$@"
}
cat examples/outgoing.ans examples/incoming.ans | without_date >"$scratch/example.ans"
in_preview() { sed "s|/home/bbs|$scratch/bbs|g; s|^brivalto-vorschau |'$exe' |" <<<"$1"; }
for line in "$preview" "$kept"; do
  echo "== the README's preview line: $line"
  rm -f "$scratch/bbs/both.ans"
  bash -c "$(in_preview "$line")" >"$scratch/preview.out" 2>"$scratch/preview.err" ||
    fail "the preview line ended with status $?: $(iconv -f CP437 -t UTF-8 "$scratch/preview.err")"
  [ "$line" = "$kept" ] && shown=$scratch/bbs/both.ans || shown=$scratch/preview.out
  without_date "$shown" | cmp -s - "$scratch/example.ans" ||
    fail "the preview did not show the example's two screens (in $(basename "$shown"))"
  [ "$(grep -c '^   Vorschau ' "$scratch/preview.err")" = 2 ] ||
    fail "the preview did not say on standard error what each screen lists: $(cat "$scratch/preview.err")"
  [ "$(ls -l --time-style=full-iso "$scratch/bbs/screens")" = "$before" ] ||
    fail "the preview changed the screen folder"
done
echo "the preview shows the example's screens byte for byte and writes nothing"
rm -rf "$scratch/bbs"

mkdir -p "$scratch/bbs/screens" "$scratch/bbs/www"
cp examples/outgoing.ans examples/incoming.ans "$scratch/bbs/screens/"
# The example's ignore entries: their systems must not be on the page.
ignored=$(sed -n 's/^ignore \(.*\)$/\1/p' examples/brivalto.cfg | tr -d '\r')

# A line of the README for one screen, its paths in the scratch folder.
for_screen() { sed "s|/home/bbs|$scratch/bbs|g; s|outgoing|$2|g" <<<"$1"; }

for screen in outgoing incoming; do
  case $screen in
    outgoing) calls=examples/outbound.txt ;;
    incoming) calls=examples/inbound.txt ;;
  esac
  echo "== $screen.ans"

  shown=$(bash -c "$(for_screen "$view" "$screen")")
  grep -q 'Brivalto Beispiel-Box' <<<"$shown" || fail "$screen: the iconv line does not show the BBS name"
  grep -q '┌' <<<"$shown" || fail "$screen: the iconv line does not show the box in UTF-8"

  bash -c "$(for_screen "$html" "$screen")"
  page=$(ls "$scratch"/bbs/www/*.html 2>/dev/null | grep "$screen" || true)
  [ -n "$page" ] || fail "$screen: the aha line wrote no HTML file named after the screen"
  # The listed calls: all but the first record and the ignored addresses;
  # a name shows its first 21 characters.
  listed=0
  while read -r _ _ address _ _ _ name; do
    name=${name:0:21}
    name=${name%"${name##*[! ]}"}
    if grep -qxF "$address" <<<"$ignored"; then
      ! grep -qF "$name" "$page" || fail "$screen: the HTML shows $name, whose address is ignored"
    else
      grep -qF "$name" "$page" || fail "$screen: the HTML does not name $name ($address)"
      listed=$((listed + 1))
    fi
  done < <(grep -v '^#' "$calls" | tail -n +2)
  [ "$listed" -gt 0 ] || fail "$screen: no listed call in $calls"
  grep -q 'Brivalto Beispiel-Box' "$page" || fail "$screen: the HTML lacks the BBS name"
  # The frame: each piece of text with a box character, in its colour and
  # on its background; bright blue on blue must stay two colours.
  frames=$(grep -o '<span style="[^"]*">[^<]*[┌┐└┘│─├┤][^<]*</span>' "$page" |
    sed -E 's/^<span style="([^"]*)">.*/\1/' | sort -u)
  [ -n "$frames" ] || fail "$screen: the HTML has no coloured frame"
  while read -r style; do
    colour=$(sed -nE 's/(^|.*;)color:([^;]*).*/\2/p' <<<"$style")
    background=$(sed -nE 's/.*background-color:([^;]*).*/\1/p' <<<"$style")
    [ -n "$background" ] || continue
    [ "$colour" != "$background" ] || fail "$screen: the frame is $colour on $colour in the HTML"
  done <<<"$frames"
  echo "the HTML's frame stands out from its background: $(tr '\n' ' ' <<<"$frames")"
  echo "the HTML names the $listed listed systems and none of the ignored"

  rm -f "$scratch"/bbs/www/*.png
  bash -c "$(for_screen "$png" "$screen")" >/dev/null
  picture=$(ls "$scratch"/bbs/www/*.png 2>/dev/null | grep "$screen" || true)
  [ -n "$picture" ] || fail "$screen: the ansilove line wrote no PNG named after the screen"
  # Width and height: the first fields of the PNG's header chunk.
  read -r width height < <(od -An -tu1 -j16 -N8 "$picture" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [ "$width" = 640 ] || fail "$screen: the PNG is $width pixels wide, not 640"
  # Each line is 16 pixels high; a row that reaches the 80th column breaks.
  lines=$(LC_ALL=C sed -E 's/\x1b\[[0-9;]*[A-Za-z]//g' "examples/$screen.ans" | tr -d '\r' |
    LC_ALL=C awk '{ n += 1 + (length($0) >= 80) } END { print n }')
  [ "$height" = $((16 * lines)) ] || fail "$screen: the PNG is $height pixels high, not 16 times $lines lines"
  echo "the PNG is 640 by $height pixels, 16 for each of $lines lines"
done
echo "check-viewers: the README's lines show both example screens, as HTML and as PNG"

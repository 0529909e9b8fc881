#!/usr/bin/env bash
# Fails when the Italian catalogue lacks a text of the app, holds one unfinished, or keeps one
# the sources no longer have, or when the English one lacks the form of one of a counting text;
# prints which. Leaves the catalogue untouched: lupdate runs over
# a copy. scripts/update-translations.sh fixes the catalogue's side of it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
lupdate="${LUPDATE:-$(command -v lupdate6 || command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp "$root/translations/hollowmere_it.ts" "$root/translations/hollowmere_en.ts" "$scratch/"
"$lupdate" -silent -locations none -source-language en -target-language it \
  "$root/src/app" -ts "$scratch/hollowmere_it.ts"
"$lupdate" -silent -locations none -pluralonly -source-language en -target-language en \
  "$root/src/app" -ts "$scratch/hollowmere_en.ts"
status=0
python3 "$root/scripts/translation_status.py" "$scratch/hollowmere_it.ts" || status=1
python3 "$root/scripts/translation_status.py" "$scratch/hollowmere_en.ts" || status=1
exit $status

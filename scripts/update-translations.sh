#!/usr/bin/env bash
# Brings translations/hollowmere_it.ts up to date with the app's texts (new texts are added
# unfinished, texts gone from the sources are dropped), then lists every message that still
# needs a translation. Translate those (Qt Linguist, or by hand in the XML) and run it again
# until it lists nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate="${LUPDATE:-$(command -v lupdate6 || command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}"
"$lupdate" -silent -no-obsolete -locations none -source-language en -target-language it \
  src/app -ts translations/hollowmere_it.ts
python3 scripts/translation_status.py translations/hollowmere_it.ts

#!/usr/bin/env bash
# Brings the catalogues up to date with the app's texts (new texts are added unfinished, texts
# gone from the sources are dropped), then lists every message that still needs a translation:
# translations/hollowmere_it.ts holds every text in Italian, translations/hollowmere_en.ts only
# the English forms of one of the texts that count something. Translate those (Qt Linguist, or
# by hand in the XML) and run it again until it lists nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate="${LUPDATE:-$(command -v lupdate6 || command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}"
"$lupdate" -silent -no-obsolete -locations none -source-language en -target-language it \
  src/app -ts translations/hollowmere_it.ts
"$lupdate" -silent -no-obsolete -locations none -pluralonly -source-language en -target-language en \
  src/app -ts translations/hollowmere_en.ts
status=0
python3 scripts/translation_status.py translations/hollowmere_it.ts || status=1
python3 scripts/translation_status.py translations/hollowmere_en.ts || status=1
exit $status

#!/usr/bin/env python3
"""Lists the messages of a Qt translation catalogue that are not finished.

Prints one line per message that has no translation yet ("unfinished"), whose text is gone from
the sources ("obsolete"), or whose plural forms are not all filled, with its context and source
text. Exits with 1 when there is any, else 0.
"""
import sys
import xml.etree.ElementTree as ET


def problems(path):
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source")
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else "unfinished"
            if kind in ("obsolete", "vanished"):
                yield "obsolete", name, source
            elif kind == "unfinished":
                yield "unfinished", name, source
            elif message.get("numerus") == "yes":
                forms = [f.text for f in translation.iter("numerusform")]
                if len(forms) < 2 or not all(forms):
                    yield "plural forms missing", name, source
            elif not translation.text:
                yield "empty", name, source


def main():
    found = list(problems(sys.argv[1]))
    for kind, context, source in found:
        print(f"{kind}: [{context}] {source!r}")
    if found:
        print(f"{len(found)} message(s) of {sys.argv[1]} need work.", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

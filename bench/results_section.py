#!/usr/bin/env python3
"""Replaces one script's section of bench/RESULTS.md with standard input.

    results_section.py RESULTS.md NAME [--first]

A section lies between the lines "<!-- NAME: begin -->" and "<!-- NAME: end -->"; the rest
of the file (other scripts' sections, notes written by hand) stays as it is. A file without
the section gets it at its end, or at its beginning with --first.
"""
import os
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    path, name, first = sys.argv[1], sys.argv[2], "--first" in sys.argv[3:]
    begin, end = f"<!-- {name}: begin -->", f"<!-- {name}: end -->"
    body = sys.stdin.read().strip("\n")
    section = f"{begin}\n{body}\n{end}\n"
    text = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
    start = text.find(begin)
    stop = text.find(end, start + len(begin)) if start >= 0 else -1
    if start >= 0 and stop >= 0:
        after = text[stop + len(end):].lstrip("\n")
        text = text[:start] + section + ("\n" + after if after else "")
    elif first:
        text = section + ("\n" + text if text else "")
    else:
        text = text.rstrip("\n") + ("\n\n" if text.strip() else "") + section
    temp = path + ".tmp"
    with open(temp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temp, path)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Renders every documentation page as GitHub does and fails where a table row falls out of its table.

Usage: check-page-rendering.py PAGE...

Each page is rendered by Debian's cmark-gfm with the table extension (`cmark-gfm -e table
--sourcepos`). A line of the page that starts with "|" must then lie inside a rendered table, a
code block or an HTML block: a row cut off from its table by a paragraph, a comment or a blank
line is rendered as paragraph text, which is what the check reports (page, line and the row).
"""
import re
import subprocess
import sys

# Block elements whose lines may start with "|" (cmark-gfm writes data-sourcepos="L1:C1-L2:C2").
HOLDER = re.compile(r'<(table|pre|code)\b[^>]*\bdata-sourcepos="(\d+):\d+-(\d+):\d+"')
FENCE = re.compile(r"^\s*(```|~~~)")


def unheld_rows(page):
    """(line number, text) of every row-like line of the page that no table holds."""
    with open(page, encoding="utf-8") as f:
        lines = f.read().split("\n")
    html = subprocess.run(["cmark-gfm", "-e", "table", "--sourcepos", page], check=True,
                          capture_output=True, text=True).stdout
    held = set()
    for m in HOLDER.finditer(html):
        held.update(range(int(m.group(2)), int(m.group(3)) + 1))
    # HTML blocks get no source position: the lines between "<!--" and "-->" are skipped here, as
    # are fenced blocks (the renderer's position of a fenced block in a list can be off by its
    # indentation).
    found, in_fence, in_comment = [], False, False
    for number, line in enumerate(lines, start=1):
        if FENCE.match(line):
            in_fence = not in_fence
            continue
        if in_fence:
            continue
        if in_comment or line.lstrip().startswith("<!--"):
            in_comment = "-->" not in line
            continue
        if line.lstrip().startswith("|") and number not in held:
            found.append((number, line))
    return found


def main():
    pages = sys.argv[1:]
    failures = ["%s:%d: a table row rendered outside its table: %s" % (page, number, line.strip()[:100])
                for page in pages for number, line in unheld_rows(page)]
    if failures:
        print("\n".join("check-page-rendering: " + f for f in failures), file=sys.stderr)
        return 1
    print("check-page-rendering: %d pages rendered, every table row inside its table" % len(pages))
    return 0


if __name__ == "__main__":
    sys.exit(main())

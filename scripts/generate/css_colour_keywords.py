#!/usr/bin/python3
"""Writes libzorvodsp/testdata/css_colour_keywords.txt: the CSS Color Module Level 3 named colour
keywords with their red, green and blue bytes, one "name r g b" line each in alphabetical order,
taken from Debian's python3-webcolors (an independent reference for the library's colour table).
"""
from pathlib import Path

import webcolors

out = Path(__file__).resolve().parents[2] / "libzorvodsp" / "testdata" / "css_colour_keywords.txt"
with out.open("w") as f:
    f.write("# name red green blue (CSS3 colour keywords, from python3-webcolors)\n")
    for name in sorted(webcolors.CSS3_NAMES_TO_HEX):
        rgb = webcolors.hex_to_rgb(webcolors.CSS3_NAMES_TO_HEX[name])
        f.write(f"{name} {rgb[0]} {rgb[1]} {rgb[2]}\n")

#!/usr/bin/python3
"""Checks a built icon font: family "icons", and each code point of the
table mapped to a glyph with an outline, stored under the table's name.

Usage: check_icon_font.py ICONS_TTF
"""

import os
import sys

from fontTools.ttLib import TTFont

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_icon_font import FAMILY, ICONS  # noqa: E402


def main(path):
    font = TTFont(path)
    problems = []
    if font["name"].getDebugName(1) != FAMILY:
        problems.append(f"family is {font['name'].getDebugName(1)!r}")
    cmap = font.getBestCmap()
    glyphs = font["glyf"]
    for code_point, name, _ in ICONS:
        got = cmap.get(code_point)
        if got != name:
            problems.append(f"U+{code_point:04X} maps to {got!r}, not {name!r}")
        elif glyphs[name].numberOfContours == 0:
            problems.append(f"{name} has no outline")
    extra = sorted(set(cmap) - {c for c, _, _ in ICONS})
    if extra:
        problems.append("unexpected code points " + ", ".join(f"U+{c:04X}" for c in extra))
    if font["post"].formatType != 2.0:
        problems.append("glyph names are not stored")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))

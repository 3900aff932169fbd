#!/usr/bin/python3
"""Builds the "icons" font of the interface from Font Awesome 4.7.

The views draw icons by writing fixed code points in the family "icons";
this picks the Font Awesome glyph of each meaning, copies its outline under
the name the interface uses, and maps it to that code point.

Usage: make_icon_font.py FONTAWESOME_TTF OUTPUT_TTF
"""

import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

# (code point, glyph name stored in the font, Font Awesome 4.7 code point)
ICONS = [
    (0x002B, "plus", 0xF067),
    (0x2302, "home", 0xF015),
    (0x25B4, "up-dir", 0xF0D8),  # caret-up
    (0x25BE, "down-dir", 0xF0D7),  # caret-down
    (0x2699, "cog", 0xF013),
    (0x26A0, "attention", 0xF071),  # exclamation-triangle
    (0x2713, "ok", 0xF00C),  # check
    (0x2715, "cancel", 0xF00D),  # times
    (0x2757, "attention-circled", 0xF06A),  # exclamation-circle
    (0x27F2, "ccw", 0xF0E2),  # undo
    (0xE800, "down-open", 0xF078),  # chevron-down: the pick list's handle
    (0xF0C5, "docs", 0xF0C5),  # copy
    (0xF106, "angle-up", 0xF106),
    (0xF107, "angle-down", 0xF107),
    (0xF12A, "attention-alt", 0xF12A),  # exclamation
    (0xF178, "right", 0xF178),  # long-arrow-right
    (0x1F4BE, "floppy", 0xF0C7),  # floppy-o
    (0x1F4C2, "folder-open", 0xF07C),
    (0x1F507, "volume-off", 0xF026),
    (0x1F50A, "volume-up", 0xF028),
]

FAMILY = "icons"


def build(source_path, output_path):
    source = TTFont(source_path)
    source_cmap = source.getBestCmap()
    source_glyphs = source.getGlyphSet()
    upem = source["head"].unitsPerEm

    order = [".notdef"]
    cmap = {}
    outlines = {".notdef": TTGlyphPen(None).glyph()}
    metrics = {".notdef": (upem // 2, 0)}
    for code_point, name, fa_code_point in ICONS:
        fa_name = source_cmap.get(fa_code_point)
        if fa_name is None:
            sys.exit(f"make_icon_font: U+{fa_code_point:04X} is not in {source_path}")
        # Drawing through a pen decomposes composite glyphs.
        pen = TTGlyphPen(source_glyphs)
        source_glyphs[fa_name].draw(pen)
        outlines[name] = pen.glyph()
        metrics[name] = source["hmtx"][fa_name]
        order.append(name)
        cmap[code_point] = name

    fb = FontBuilder(upem, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(outlines)
    fb.setupHorizontalMetrics(metrics)
    ascent = source["hhea"].ascent
    descent = source["hhea"].descent
    fb.setupHorizontalHeader(ascent=ascent, descent=descent)
    copyright_text = source["name"].getDebugName(0) or "Copyright Dave Gandy 2016."
    fb.setupNameTable(
        {
            "copyright": copyright_text,
            "familyName": FAMILY,
            "styleName": "Regular",
            "uniqueFontIdentifier": "Merovane icons, derived from Font Awesome 4.7.0",
            "fullName": FAMILY,
            "psName": FAMILY,
            "version": "Version 1.0",
            "licenseDescription": "This Font Software is licensed under the SIL Open Font "
            "License, Version 1.1. A subset of Font Awesome 4.7.0 by Dave Gandy, "
            "renamed and remapped.",
            "licenseInfoURL": "https://scripts.sil.org/OFL",
        }
    )
    fb.setupOS2(
        sTypoAscender=ascent,
        sTypoDescender=descent,
        usWinAscent=ascent,
        usWinDescent=-descent,
        usWeightClass=400,
    )
    # Format 2 keeps the glyph names in the file.
    fb.setupPost(keepGlyphNames=True)
    fb.save(output_path)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build(sys.argv[1], sys.argv[2])

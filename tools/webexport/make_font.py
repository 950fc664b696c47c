#!/usr/bin/env python3
"""Builds one web font of the page glyphs from the cell description webexport writes.

Each glyph becomes pixel squares at 100 font units per pixel, one colour layer (COLR version 0)
per palette index of the glyph sheet, coloured through the font's palette (CPAL), so a style sheet
can recolour a text run per colour variant with @font-palette-values. Its plain outline (every ink
pixel) serves renderers without colour-font support. Written as WOFF2 with fontTools.

With --join, ink on the cell's border reaches half a pixel beyond it, so that neighbouring glyphs
overlap: at scales between whole device pixels two edges that only meet leave a dark hairline.

usage: make_font.py CELLS.txt OUT.woff2 [--join]
"""

import sys

from fontTools.colorLib.builder import buildCOLR, buildCPAL  # noqa: F401 (checks the colour support)
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNIT = 100  # font units per pixel
CELL_W = 9
CELL_H = 12
ASCENT_PX = 10  # baseline between pixel rows 9 and 10 of the cell
JOIN = UNIT // 2  # how far --join takes border ink beyond the cell


def parse(path):
    family, style, palette, glyphs = None, None, {}, []
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "family":
                family = " ".join(words[1:])
            elif words[0] == "style":
                style = " ".join(words[1:])
            elif words[0] == "palette" and len(words) == 3:
                palette[int(words[1])] = int(words[2], 16)
            elif words[0] == "glyph" and len(words) == 3 and len(words[2]) == CELL_W * CELL_H:
                glyphs.append((int(words[1], 16), [int(c, 16) for c in words[2]]))
            else:
                raise SystemExit(f"{path}:{number}: cannot read this line")
    if not family or not style or not glyphs:
        raise SystemExit(f"{path}: family, style and glyphs are all needed")
    return family, style, palette, glyphs


def outline(cells, wanted, join=0):
    """Pixel squares of the cells for which wanted(index) holds, one rectangle per horizontal run;
    runs on the cell's border reach join units beyond it."""
    pen = TTGlyphPen(None)
    for row in range(CELL_H):
        top = (ASCENT_PX - row) * UNIT
        bottom = top - UNIT
        col = 0
        while col < CELL_W:
            if not wanted(cells[row * CELL_W + col]):
                col += 1
                continue
            start = col
            while col < CELL_W and wanted(cells[row * CELL_W + col]) and cells[row * CELL_W + col] == cells[row * CELL_W + start]:
                col += 1
            left, right = start * UNIT, col * UNIT
            if join:
                left -= join if start == 0 else 0
                right += join if col == CELL_W else 0
                top_, bottom_ = top + (join if row == 0 else 0), bottom - (join if row == CELL_H - 1 else 0)
            else:
                top_, bottom_ = top, bottom
            # Clockwise, as TrueType wants outer contours.
            pen.moveTo((left, bottom_))
            pen.lineTo((left, top_))
            pen.lineTo((right, top_))
            pen.lineTo((right, bottom_))
            pen.closePath()
    return pen.glyph()


def build(family, style, palette, glyphs, out, join=0):
    indices = sorted(palette)
    entry = {index: n for n, index in enumerate(indices)}
    order = [".notdef"]
    cmap, outlines, layers = {}, {".notdef": TTGlyphPen(None).glyph()}, {}
    for code_point, cells in glyphs:
        name = f"u{code_point:04X}"
        order.append(name)
        cmap[code_point] = name
        outlines[name] = outline(cells, lambda p: p != 0, join)
        used = sorted({p for p in cells if p != 0})
        if used:
            layers[name] = []
            for p in used:
                if p not in entry:
                    raise SystemExit(f"glyph {code_point:04X} uses palette index {p}, which has no colour")
                layer = f"{name}.{p}"
                order.append(layer)
                outlines[layer] = outline(cells, lambda q, p=p: q == p, join)
                layers[name].append((layer, entry[p]))

    fb = FontBuilder(CELL_H * UNIT, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(outlines)
    # Left side bearings must equal each outline's left edge: renderers place the outline by it.
    glyf = fb.font["glyf"]
    fb.setupHorizontalMetrics({name: (CELL_W * UNIT, getattr(glyf[name], "xMin", 0)) for name in order})
    ascent, descent = ASCENT_PX * UNIT, (CELL_H - ASCENT_PX) * UNIT
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent, lineGap=0)
    fb.setupNameTable({"familyName": family, "styleName": style, "uniqueFontIdentifier": f"{family} {style}",
                       "fullName": f"{family} {style}", "psName": (family + "-" + style).replace(" ", ""),
                       "version": "Version 1.0"})
    fb.setupOS2(sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0, usWinAscent=ascent,
                usWinDescent=descent, sxHeight=7 * UNIT, sCapHeight=ASCENT_PX * UNIT, fsSelection=0x80 | 0x40,
                achVendID="QUIL", version=4, xAvgCharWidth=CELL_W * UNIT)
    fb.setupPost(isFixedPitch=1)
    fb.setupCOLR(layers, version=0)
    fb.setupCPAL([[((palette[i] >> 16) / 255.0, ((palette[i] >> 8) & 255) / 255.0, (palette[i] & 255) / 255.0, 1.0)
                   for i in indices]])
    fb.font.flavor = "woff2"
    fb.save(out)


def main(argv):
    if len(argv) not in (3, 4) or (len(argv) == 4 and argv[3] != "--join"):
        raise SystemExit(__doc__.strip().splitlines()[-1])
    build(*parse(argv[1]), argv[2], JOIN if len(argv) == 4 else 0)


if __name__ == "__main__":
    main(sys.argv)

#!/usr/bin/env python3
"""Writes resources/kelvo.ico: the saver's 32 x 32, 16-colour icon of a
computer monitor (blue case, black screen, small green light).

The icon is committed; run this again only to change the drawing:
    python3 tools/make_icon.py resources/kelvo.ico
"""
import struct
import sys

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

# One character per pixel, top row first; '.' is transparent.
KEY = {'.': None, 'k': 0, 'n': 4, 'B': 12, 'g': 10, 'w': 15, 's': 8}
DRAWING = [
    "................................",
    "................................",
    "..nnnnnnnnnnnnnnnnnnnnnnnnnnnn..",
    "..nwBBBBBBBBBBBBBBBBBBBBBBBBBn..",
    "..nBBBBBBBBBBBBBBBBBBBBBBBBBBn..",
    "..nBBkkkkkkkkkkkkkkkkkkkkkkBBn..",
    "..nBBkkkkkkkkkkkkkkkkkkkkkkBBn..",
    "..nBBkkkkkkkkkkkkkkkkkkkkkkBBn..",
    "..nBBkkkkkkkkkkkkkkkkkkkkkkBBn..",
    "..nBBkkkkkkkkkkkkkkkkkkkkkkBBn..",
    "..nBBkkkkkkkkkkkkkkkkkkkkkkBBn..",
    "..nBBkkkkkkkkkkkkkkkkkkkkkkBBn..",
    "..nBBkkkkkkkkkkkkkkkkkkkkkkBBn..",
    "..nBBkkkkkkkkkkkkkkkkkkkkkkBBn..",
    "..nBBkkkkkkkkkkkkkkkkkkkkkkBBn..",
    "..nBBkkkkkkkkkkkkkkkkkkkkkkBBn..",
    "..nBBkkkkkkkkkkkkkkkkkkkkkkBBn..",
    "..nBBkkkkkkkkkkkkkkkkkkkkkkBBn..",
    "..nBBkkkkkkkkkkkkkkkkkkkkkkBBn..",
    "..nBBBBBBBBBBBBBBBBBBBBBBBBBBn..",
    "..nBBBBBBBBBBBBBBBBBBBBBBggBBn..",
    "..nBBBBBBBBBBBBBBBBBBBBBBggBBn..",
    "..nBBBBBBBBBBBBBBBBBBBBBBBBBBn..",
    "..nnnnnnnnnnnnnnnnnnnnnnnnnnnn..",
    "............nBBBBBBn............",
    "............nBBBBBBn............",
    "........nnnnnBBBBBBnnnnn........",
    "........nBBBBBBBBBBBBBBn........",
    "........nnnnnnnnnnnnnnnn........",
    "................................",
    "................................",
    "................................",
]


def icon_bytes():
    assert len(DRAWING) == 32 and all(len(row) == 32 for row in DRAWING)
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    pixels = bytearray()
    mask = bytearray()
    # Bitmaps are stored bottom row first.
    for row in reversed(DRAWING):
        indices = [KEY[c] if KEY[c] is not None else 0 for c in row]
        for x in range(0, 32, 2):
            pixels.append(indices[x] << 4 | indices[x + 1])
        bits = 0
        for c in row:
            bits = bits << 1 | (1 if KEY[c] is None else 0)
        mask += bits.to_bytes(4, "big")
    # The header's height counts the colour bitmap and the mask together.
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, len(pixels) + len(mask), 0, 0, 16, 0)
    image = header + colours + bytes(pixels) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.ico")
    with open(sys.argv[1], "wb") as output:
        output.write(icon_bytes())

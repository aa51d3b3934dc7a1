#!/usr/bin/env python3
"""Writes resources/kelvo.ico: the saver's 32 x 32, 16-colour icon of a
computer monitor (blue case, black screen, small green light); and the same
drawing as the PNG icons of the Linux menu entry, in the sizes of the
hicolor icon theme that desktops use.

The icons are committed; run this again only to change the drawing:
    python3 tools/make_icon.py resources/kelvo.ico
    python3 tools/make_icon.py --png-folder resources/linux/icons
"""
import struct
import sys
import zlib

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


# The hicolor sizes of application icons that menus and panels ask for.
PNG_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def drawing_rgba(size):
    """The drawing at size x size, each pixel the area-weighted average of
    the drawing's pixels it covers (colours weighted by their opacity), so
    that 16 and 22 keep every line and the large sizes stay sharp."""
    rows = []
    scale = 32 / size
    for y in range(size):
        row = bytearray()
        for x in range(size):
            red = green = blue = alpha = 0.0
            top, bottom = y * scale, (y + 1) * scale
            left, right = x * scale, (x + 1) * scale
            for sy in range(int(top), min(32, int(-(-bottom // 1)))):
                cover_y = min(bottom, sy + 1) - max(top, sy)
                for sx in range(int(left), min(32, int(-(-right // 1)))):
                    cover = cover_y * (min(right, sx + 1) - max(left, sx))
                    index = KEY[DRAWING[sy][sx]]
                    if cover <= 0 or index is None:
                        continue
                    r, g, b = PALETTE[index]
                    red, green, blue, alpha = red + r * cover, green + g * cover, blue + b * cover, alpha + cover
            area = scale * scale
            if alpha == 0:
                row += bytes(4)
            else:
                row += bytes((round(red / alpha), round(green / alpha), round(blue / alpha), round(255 * alpha / area)))
        rows.append(bytes(row))
    return rows


def png_bytes(size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    # Filter type 0 on every row; compressed without a time stamp, so the
    # same drawing gives the same bytes.
    raw = b"".join(b"\0" + row for row in drawing_rgba(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--png-folder":
        import os
        for size in PNG_SIZES:
            folder = os.path.join(sys.argv[2], f"{size}x{size}", "apps")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "kelvo.png"), "wb") as output:
                output.write(png_bytes(size))
    elif len(sys.argv) == 2:
        with open(sys.argv[1], "wb") as output:
            output.write(icon_bytes())
    else:
        sys.exit("usage: make_icon.py OUTPUT.ico | make_icon.py --png-folder FOLDER")

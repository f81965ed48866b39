#!/usr/bin/env python3
"""Draws Quillmere's three tray pictures and writes them as .ico files.

    python3 tools/make-icons.py [OUTPUT_FOLDER]     (default: app/res)

Each file holds one 32x32 image in 4 bits per pixel with the standard 16-colour
VGA palette and a 1-bit AND mask. The drawing is pure integer arithmetic, so
every run writes the same bytes. The build does not run this: the .ico files
it wrote are committed beside it.
"""

import os
import struct
import sys

SIZE = 32

# The 16-colour VGA palette in the order Windows uses, as (R, G, B).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, DARK_RED, OLIVE, SILVER, GRAY, RED, YELLOW, WHITE = 0, 1, 3, 7, 8, 9, 11, 15
TRANSPARENT = None

# Colour schemes of the emblem. "fill" is a pair of palette entries laid as a
# checkerboard: VGA has no tan, but olive and white side by side read as one.
TAN = {"fill": (OLIVE, WHITE), "light": WHITE, "shade": OLIVE, "letter": DARK_RED, "letter_shade": BLACK}
CRIMSON = {"fill": (RED, RED), "light": YELLOW, "shade": DARK_RED, "letter": WHITE, "letter_shade": BLACK}


def inside_shield(x, y):
    """Whether pixel (x, y) lies in the shield: a flat top with cut corners,
    straight sides, and a bottom of two circular arcs that meet in a point."""
    left, right, top, shoulder, tip = 3, 28, 2, 13, 30
    if y < top or y > tip:
        return False
    if y == top:
        return left + 2 <= x <= right - 2
    if y == top + 1:
        return left + 1 <= x <= right - 1
    if y <= shoulder:
        return left <= x <= right
    # Each lower side is an arc of a circle centred on the shoulder line at the
    # far side, its radius chosen so the two arcs meet at the tip. Pixel
    # centres in doubled units, scaled by k, keep the test in integers.
    dx = abs(2 * x + 1 - (left + right + 1))
    dy = 2 * y + 1 - 2 * shoulder
    half = right + 1 - left
    span = 2 * (tip + 1 - shoulder)
    k = 2 * half
    radius = span * span + half * half
    return (dx * k - half * k + radius) ** 2 + (dy * k) ** 2 <= radius * radius


def inside_letter(x, y):
    """Whether pixel (x, y) lies in the bold letter U centred on the shield."""
    left, right, top, bottom, stroke = 9, 22, 7, 22, 4
    if not (left <= x <= right and top <= y <= bottom):
        return False
    if x < left + stroke or x > right - stroke:
        # The outer bottom corners are rounded off.
        corner = bottom - y
        if corner == 0 and (x == left or x == right):
            return False
        if corner == 0 and (x == left + 1 or x == right - 1):
            return False
        if corner == 1 and (x == left or x == right):
            return False
        return True
    return y > bottom - stroke


def inside_cross(x, y):
    """Whether pixel (x, y) lies in the large X drawn over the disabled picture."""
    half_width = 3
    return abs(x - y) <= half_width or abs(x + y - (SIZE - 1)) <= half_width


def dither(x, y):
    """Which of the two fill colours pixel (x, y) takes: half and half at full
    size, and still half and half when the icon is shrunk to 16x16 by taking
    every other pixel, as the tray does; a plain checkerboard would keep one
    colour only."""
    return ((x + y) ^ ((x >> 1) + (y >> 1))) & 1


def draw_emblem(scheme):
    pixels = [[TRANSPARENT] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if not inside_shield(x, y):
                continue
            if not all(inside_shield(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                colour = BLACK
            elif not inside_shield(x - 1, y) or not inside_shield(x, y - 1):
                colour = scheme["light"]
            elif not inside_shield(x + 1, y) or not inside_shield(x, y + 1) or not inside_shield(x + 2, y + 1):
                colour = scheme["shade"]
            else:
                colour = scheme["fill"][dither(x, y)]
            pixels[y][x] = colour
    for y in range(SIZE):
        for x in range(SIZE):
            if inside_letter(x, y):
                pixels[y][x] = scheme["letter"]
            elif inside_letter(x - 1, y - 1):
                pixels[y][x] = scheme["letter_shade"]
    return pixels


def draw_crossed_out(pixels):
    pixels = [row[:] for row in pixels]
    for y in range(SIZE):
        for x in range(SIZE):
            if inside_cross(x, y):
                edge = not all(inside_cross(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                pixels[y][x] = BLACK if edge else RED
    return pixels


def ico_bytes(pixels):
    """One-image .ico: the icon directory, then a BITMAPINFOHEADER of double
    height (colour rows, then mask rows), the palette, the 4-bit colour rows
    and the 1-bit AND mask, both bottom-up with rows padded to 4 bytes."""
    colour_rows = b""
    mask_rows = b""
    for row in reversed(pixels):
        indices = [0 if p is TRANSPARENT else p for p in row]
        colour_rows += bytes((indices[i] << 4) | indices[i + 1] for i in range(0, SIZE, 2))
        bits = 0
        for p in row:
            bits = (bits << 1) | (1 if p is TRANSPARENT else 0)
        mask_rows += struct.pack(">I", bits)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    image_size = len(colour_rows) + len(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0, image_size, 0, 0, 0, 0)
    image = header + palette + colour_rows + mask_rows
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "app", "res")
    os.makedirs(out, exist_ok=True)
    enabled = draw_emblem(TAN)
    pictures = {
        "enabled.ico": enabled,
        "converting.ico": draw_emblem(CRIMSON),
        "disabled.ico": draw_crossed_out(enabled),
    }
    for name, pixels in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(ico_bytes(pixels))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the program's icons and button pictures as PNG files in the 16-colour palette.

The PNG files beside this script are its output and are committed; the build only reads them.
Run it again (python3 resources/draw_icons.py) after changing a picture here.

  MAINICON  32 x 32  the application: a screen showing a landscape
  BLUE      32 x 32  tray icon while idle: a blue disc around a small picture
  RED       32 x 32  tray icon while a wallpaper is being applied: the same on a red disc
  before, after, favourite, background, nopaper, exit  16 x 16  the six speed buttons
"""

import os
import struct
import zlib

# The 16 colours of the classic palette, by the letter used in the maps below; "." is transparent.
PALETTE = {
    "0": (0x00, 0x00, 0x00), "1": (0x80, 0x00, 0x00), "2": (0x00, 0x80, 0x00), "3": (0x80, 0x80, 0x00),
    "4": (0x00, 0x00, 0x80), "5": (0x80, 0x00, 0x80), "6": (0x00, 0x80, 0x80), "7": (0xC0, 0xC0, 0xC0),
    "8": (0x80, 0x80, 0x80), "9": (0xFF, 0x00, 0x00), "A": (0x00, 0xFF, 0x00), "B": (0xFF, 0xFF, 0x00),
    "C": (0x00, 0x00, 0xFF), "D": (0xFF, 0x00, 0xFF), "E": (0x00, 0xFF, 0xFF), "F": (0xFF, 0xFF, 0xFF),
}


def write_png(path, rows):
    height = len(rows)
    width = len(rows[0])
    raw = bytearray()
    for row in rows:
        assert len(row) == width, path
        raw.append(0)  # no filter
        for ch in row:
            if ch == ".":
                raw += bytes((0, 0, 0, 0))
            else:
                raw += bytes(PALETTE[ch]) + b"\xff"

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


def canvas(size):
    return [["."] * size for _ in range(size)]


def disc(grid, cx, cy, r, colour):
    for y in range(len(grid)):
        for x in range(len(grid)):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                grid[y][x] = colour


def rect(grid, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            grid[y][x] = colour


def landscape(grid, x0, y0, x1, y1, sky, sun, hill, hill_light):
    """A small picture: sky, a sun at the upper right, two hills."""
    rect(grid, x0, y0, x1, y1, sky)
    w = x1 - x0 + 1
    h = y1 - y0 + 1
    disc_r = max(1, h // 6)
    cx, cy = x1 - disc_r - 1, y0 + disc_r + 1
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= disc_r * disc_r:
                grid[y][x] = sun
    for x in range(x0, x1 + 1):
        t = (x - x0) / max(1, w - 1)
        far = y0 + int(h * (0.55 - 0.25 * (1 - abs(2 * t - 0.6))))
        near = y0 + int(h * (0.95 - 0.45 * max(0.0, 1 - abs(2 * t - 1.4))))
        for y in range(max(y0, far), y1 + 1):
            grid[y][x] = hill
        for y in range(max(y0, near), y1 + 1):
            grid[y][x] = hill_light


def to_rows(grid):
    return ["".join(row) for row in grid]


def main_icon():
    g = canvas(32)
    rect(g, 1, 2, 30, 25, "0")       # the screen's outline
    rect(g, 2, 3, 29, 24, "7")       # its frame
    landscape(g, 4, 5, 27, 22, "E", "B", "2", "A")
    rect(g, 13, 26, 18, 27, "8")     # the stand
    rect(g, 8, 28, 23, 29, "0")
    rect(g, 9, 28, 22, 28, "7")
    return to_rows(g)


def tray_icon(fill, outline):
    g = canvas(32)
    disc(g, 15.5, 15.5, 15.5, outline)
    disc(g, 15.5, 15.5, 14.0, fill)
    rect(g, 7, 9, 24, 22, "F")      # a white picture frame
    landscape(g, 9, 11, 22, 20, "F", outline, outline, fill)
    return to_rows(g)


BUTTONS = {
    "before": [
        "................",
        "................",
        "........4.......",
        ".......44.......",
        "......4C4.......",
        ".....4CC4444444.",
        "....4CCCCCCCCC4.",
        "...4CCCCCCCCCC4.",
        "...4CCCCCCCCCC4.",
        "....4CCCCCCCCC4.",
        ".....4CC4444444.",
        "......4C4.......",
        ".......44.......",
        "........4.......",
        "................",
        "................",
    ],
    "favourite": [
        "................",
        ".......3........",
        ".......3........",
        "......3B3.......",
        "......3B3.......",
        ".33333BBB33333..",
        "..3BBBBBBBBB3...",
        "...3BBBBBBB3....",
        "....3BBBBB3.....",
        "....3BBBBB3.....",
        "...3BBB3BBB3....",
        "...3BB3.3BB3....",
        "..3B3.....3B3...",
        "..33.......33...",
        "................",
        "................",
    ],
    "background": [
        "................",
        ".3333...........",
        "3BBBB3..........",
        "3BBBBB33333333..",
        "3BBBBBBBBBBBB3..",
        "3BB4C4C4C4C4C4..",
        "3BB4CECECECEC4..",
        "3BB4C4C4C4C4C4..",
        "3BB4CECECECEC4..",
        "3BB4C4C4C4C4C4..",
        "3BB4CECECECEC4..",
        "3BB44444444444..",
        "3BBBBBBBBBBBB3..",
        "33333333333333..",
        "................",
        "................",
    ],
    "nopaper": [
        "................",
        ".00000000000000.",
        ".0FFFFFFFFFFFF0.",
        ".0F9EEEEEEEE9F0.",
        ".0FE99EEEEB99F0.",
        ".0FEE99EEB99EF0.",
        ".0FEEE9999EEEF0.",
        ".0FEEEE999EEEF0.",
        ".0FEEE99999EEF0.",
        ".0FE29922A992F0.",
        ".0F2992AAAA99F0.",
        ".0F99AAAAAAA9F0.",
        ".0FFFFFFFFFFFF0.",
        ".00000000000000.",
        "................",
        "................",
    ],
    "exit": [
        "................",
        "...1111111111...",
        "...1777777771...",
        "...17111111.1...",
        "...171333331....",
        "...171333331..2.",
        "...171333331.22.",
        "...17133B3322222",
        "...17133B3322222",
        "...171333331.22.",
        "...171333331..2.",
        "...171333331....",
        "...17111111.1...",
        "...1777777771...",
        "...1111111111...",
        "................",
    ],
}
# The next file is the previous one mirrored.
BUTTONS["after"] = [row[::-1] for row in BUTTONS["before"]]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    icons = os.path.join(here, "icons")
    os.makedirs(icons, exist_ok=True)
    write_png(os.path.join(icons, "MAINICON.png"), main_icon())
    write_png(os.path.join(icons, "BLUE.png"), tray_icon("C", "4"))
    write_png(os.path.join(icons, "RED.png"), tray_icon("9", "1"))
    for name, rows in BUTTONS.items():
        write_png(os.path.join(icons, name + ".png"), rows)


if __name__ == "__main__":
    main()

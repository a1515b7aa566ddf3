#!/usr/bin/env python3
"""Draws the application's icon for the desktop's icon theme: one scalable SVG and PNG copies of
it at the theme's usual sizes, all from the same shapes, so every size shows the same picture.

The files in resources/app-icon/ are its output and are committed; the build only installs them
(under the program's id). Run it again (python3 resources/draw_app_icon.py) after a change here.

The picture: a screen on a stand, showing a landscape under a sun, like the program's own
MAINICON, drawn smooth for large sizes and menus.
"""

import os
import struct
import zlib

VIEW = 256  # the SVG's user units; every shape below is in them
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SAMPLES = 4  # per pixel and axis when rasterising (anti-aliasing)

SCREEN = (32, 48, 224, 180)  # left, top, right, bottom of the picture area


def hill(peak_x, peak_y, width, base_y):
    """A smooth hill over the screen's width: its outline y(x), in user units."""
    def y(x):
        t = (x - peak_x) / width
        return base_y - (base_y - peak_y) / (1 + t * t * 4)
    return y


FAR_HILL = hill(80, 112, 70, 170)
NEAR_HILL = hill(190, 128, 80, 200)

# The shapes, back to front: ("rect", x0, y0, x1, y1, radius, colour or (top, bottom) gradient),
# ("circle", cx, cy, r, colour), ("below", outline, colour): the part of SCREEN under a curve.
SHAPES = [
    ("rect", 112, 188, 144, 218, 0, "#546e7a"),          # the stand's neck
    ("rect", 72, 212, 184, 232, 10, "#37474f"),          # its foot
    ("rect", 16, 32, 240, 196, 18, "#37474f"),           # the screen's casing
    ("rect", *SCREEN, 0, ("#29b6f6", "#b3e5fc")),        # the sky
    ("circle", 180, 86, 20, "#ffca28"),                  # the sun
    ("below", FAR_HILL, "#2e7d32"),
    ("below", NEAR_HILL, "#7cb342"),
]


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def curve_points(outline, steps=48):
    left, _, right, _ = SCREEN
    return [(left + (right - left) * i / steps, outline(left + (right - left) * i / steps))
            for i in range(steps + 1)]


def polyline_y(points, x):
    """The outline as drawn: straight between its points, in the SVG and in the PNG alike."""
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        if x <= x1:
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0)
    return points[-1][1]


def svg():
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{VIEW}" height="{VIEW}" viewBox="0 0 {VIEW} {VIEW}">']
    gradients = 0
    for shape in SHAPES:
        kind = shape[0]
        if kind == "rect":
            x0, y0, x1, y1, radius, fill = shape[1:]
            if isinstance(fill, tuple):
                gradients += 1
                name = f"g{gradients}"
                out.append(f'  <defs><linearGradient id="{name}" x1="0" y1="0" x2="0" y2="1">'
                           f'<stop offset="0" stop-color="{fill[0]}"/><stop offset="1" stop-color="{fill[1]}"/>'
                           f'</linearGradient></defs>')
                fill = f"url(#{name})"
            out.append(f'  <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="{radius}" fill="{fill}"/>')
        elif kind == "circle":
            cx, cy, r, fill = shape[1:]
            out.append(f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}"/>')
        else:
            outline, fill = shape[1:]
            left, _, right, bottom = SCREEN
            points = " ".join(f"{x:.2f},{y:.2f}" for x, y in curve_points(outline))
            out.append(f'  <polygon points="{left},{bottom} {points} {right},{bottom}" fill="{fill}"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def inside(shape, x, y):
    kind = shape[0]
    if kind == "rect":
        x0, y0, x1, y1, radius = shape[1:6]
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        # Outside a rounded corner: farther than the radius from the corner circle's centre.
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    if kind == "circle":
        cx, cy, r = shape[1:4]
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    left, top, right, bottom = SCREEN
    return left <= x < right and y < bottom and y >= polyline_y(shape[3], x)


def colour_at(shape, y):
    fill = shape[2] if shape[0] == "below" else shape[-1]
    if isinstance(fill, tuple):
        y0, y1 = shape[2], shape[4]
        t = min(max((y - y0) / (y1 - y0), 0.0), 1.0)
        top, bottom = rgb(fill[0]), rgb(fill[1])
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return rgb(fill)


def raster(size):
    shapes = [s + (curve_points(s[1]),) if s[0] == "below" else s for s in SHAPES]
    scale = VIEW / size
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * scale
                    y = (py + (sy + 0.5) / SAMPLES) * scale
                    for shape in reversed(shapes):  # the front-most shape that covers the point
                        if inside(shape, x, y):
                            cr, cg, cb = colour_at(shape, y)
                            r, g, b, a = r + cr, g + cg, b + cb, a + 1
                            break
            n = SAMPLES * SAMPLES
            if a:
                # Straight (not premultiplied) alpha: the average colour of the covered samples.
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "app-icon")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "app_icon.svg"), "w") as f:
        f.write(svg())
    for size in SIZES:
        write_png(os.path.join(folder, f"app_icon_{size}.png"), raster(size))


if __name__ == "__main__":
    main()

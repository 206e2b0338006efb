#!/usr/bin/python3
"""Draws the demo pictures of the simulator's news into data/news/ (run once; the files are
committed). Needs Debian's python3-gi with GdkPixbuf; plain shapes keep the files small."""

import math
import os
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib  # noqa: E402

W, H = 480, 270
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "news")


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def save(name, pixel, kind, options):
    data = bytearray(W * H * 3)
    for y in range(H):
        for x in range(W):
            r, g, b = pixel(x, y)
            o = (y * W + x) * 3
            data[o], data[o + 1], data[o + 2] = r, g, b
    pb = GdkPixbuf.Pixbuf.new_from_bytes(GLib.Bytes.new(bytes(data)), GdkPixbuf.Colorspace.RGB,
                                         False, 8, W, H, W * 3)
    keys = list(options.keys())
    pb.savev(os.path.join(OUT, name), kind, keys, [options[k] for k in keys])


def summer_party(x, y):
    # Sky, sun, a line of bunting and the lawn of the school yard.
    if y > 200:
        return mix((92, 160, 70), (60, 120, 50), (y - 200) / 70)
    if (x - 390) ** 2 + (y - 60) ** 2 < 34 ** 2:
        return (255, 206, 84)
    sag = 40 + 18 * math.sin(math.pi * x / W)
    if abs(y - sag) < 2:
        return (90, 90, 90)
    flag = int(x // 40)
    fx = x - flag * 40
    if sag < y < sag + 26 and abs(fx - 20) < (sag + 26 - y) * 0.75:
        return [(230, 80, 80), (250, 180, 60), (80, 150, 220), (120, 190, 90)][flag % 4]
    return mix((120, 185, 240), (200, 230, 250), y / 200)


def salad_bar(x, y):
    # A plate of vegetables on a wooden table.
    d = math.hypot(x - 240, y - 140)
    if d < 100:
        if d > 92:
            return (225, 225, 220)
        for cx, cy, r, c in ((210, 110, 26, (90, 170, 60)), (270, 120, 22, (220, 60, 50)),
                             (250, 170, 28, (245, 170, 40)), (200, 170, 18, (120, 80, 160)),
                             (290, 165, 16, (90, 170, 60))):
            if (x - cx) ** 2 + (y - cy) ** 2 < r * r:
                return c
        return (250, 250, 246)
    stripe = (y // 18) % 2
    return (176, 124, 78) if stripe else (164, 114, 70)


def new_kitchen(x, y):
    # Tiled wall, counter and two pots.
    if y > 190:
        return (70, 74, 80)
    if 150 < y <= 190:
        return (170, 175, 180)
    for cx, w, top in ((150, 70, 95), (320, 90, 80)):
        if abs(x - cx) < w / 2 and top < y <= 150:
            return (200, 205, 210) if (x + y) % 7 else (185, 190, 196)
    if x % 40 < 2 or y % 40 < 2:
        return (210, 220, 215)
    return (235, 242, 238)


def main():
    os.makedirs(OUT, exist_ok=True)
    save("summer_party.jpg", summer_party, "jpeg", {"quality": "80"})
    save("salad_bar.png", salad_bar, "png", {"compression": "9"})
    save("new_kitchen.jpg", new_kitchen, "jpeg", {"quality": "80"})
    return 0


if __name__ == "__main__":
    sys.exit(main())

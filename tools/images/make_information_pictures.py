#!/usr/bin/python3
"""Draws the header pictures of the information pages (invoices, feedback, contact, help), the
desktop variants of the tenants' legal headers and the chat's background tile into assets/images
(run once; the files are committed). Needs Debian's python3-pil; plain shapes keep them small."""

import math
import os
import random

from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
HEADER = os.path.join(ROOT, "images", "header")
FONT = os.path.join(ROOT, "fonts", "FiraSansCondensed-latin-700.ttf")

SIZES = {"": (1200, 600), "_desktop": (1920, 640)}


def gradient(size, top, bottom):
    w, h = size
    image = Image.new("RGB", size)
    draw = ImageDraw.Draw(image)
    for y in range(h):
        t = y / max(1, h - 1)
        draw.line([(0, y), (w, y)], fill=tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)))
    return image


def overlay(base, paint):
    layer = Image.new("RGBA", base.size, (0, 0, 0, 0))
    paint(ImageDraw.Draw(layer), base.size)
    layer = layer.filter(ImageFilter.GaussianBlur(1.2))
    return Image.alpha_composite(base.convert("RGBA"), layer).convert("RGB")


def invoices(draw, size):
    w, h = size
    s = h / 600
    for i, (x, y, angle) in enumerate([(0.62, 0.18, -8), (0.70, 0.14, 4), (0.78, 0.22, 12)]):
        cx, cy = w * x, h * y
        pw, ph = 260 * s, 340 * s
        corners = [(-pw / 2, -ph / 2), (pw / 2, -ph / 2), (pw / 2, ph / 2), (-pw / 2, ph / 2)]
        a = math.radians(angle)
        pts = [(cx + px * math.cos(a) - py * math.sin(a), cy + ph / 2 + px * math.sin(a) + py * math.cos(a))
               for px, py in corners]
        draw.polygon(pts, fill=(255, 255, 255, 200 + i * 15))
        for line in range(7):
            ly = -ph / 2 + 50 * s + line * 36 * s
            lw = pw * (0.7 if line % 3 else 0.45)
            a1 = (cx + (-pw / 2 + 30 * s) * math.cos(a) - ly * math.sin(a), cy + ph / 2 + (-pw / 2 + 30 * s) * math.sin(a) + ly * math.cos(a))
            a2 = (a1[0] + lw * math.cos(a), a1[1] + lw * math.sin(a))
            draw.line([a1, a2], fill=(120, 140, 160, 160), width=max(2, int(9 * s)))
    r = 90 * s
    draw.ellipse([w * 0.2 - r, h * 0.45 - r, w * 0.2 + r, h * 0.45 + r], fill=(255, 214, 102, 170))
    draw.ellipse([w * 0.33 - r / 2, h * 0.25 - r / 2, w * 0.33 + r / 2, h * 0.25 + r / 2], fill=(255, 255, 255, 90))


def feedback(draw, size):
    w, h = size
    s = h / 600
    bubbles = [(0.58, 0.22, 360, 170, (255, 255, 255, 215)), (0.76, 0.52, 300, 150, (255, 241, 204, 220)),
               (0.2, 0.35, 220, 120, (255, 255, 255, 120))]
    for x, y, bw, bh, color in bubbles:
        x0, y0 = w * x - bw * s / 2, h * y - bh * s / 2
        draw.rounded_rectangle([x0, y0, x0 + bw * s, y0 + bh * s], radius=48 * s, fill=color)
        draw.polygon([(x0 + 60 * s, y0 + bh * s - 4), (x0 + 110 * s, y0 + bh * s - 4), (x0 + 50 * s, y0 + bh * s + 50 * s)], fill=color)
        for d in range(3):
            r = 14 * s
            cx, cy = x0 + bw * s / 2 + (d - 1) * 48 * s, y0 + bh * s / 2
            draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(90, 120, 150, 170))


def contact(draw, size):
    w, h = size
    s = h / 600
    x0, y0, ew, eh = w * 0.55, h * 0.2, 420 * s, 270 * s
    draw.rounded_rectangle([x0, y0, x0 + ew, y0 + eh], radius=24 * s, fill=(255, 255, 255, 220))
    draw.line([(x0 + 10 * s, y0 + 14 * s), (x0 + ew / 2, y0 + eh * 0.58), (x0 + ew - 10 * s, y0 + 14 * s)],
              fill=(110, 140, 170, 200), width=max(3, int(12 * s)))
    r = 110 * s
    cx, cy = w * 0.26, h * 0.45
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(255, 214, 102, 170))
    draw.arc([cx - r * 0.55, cy - r * 0.55, cx + r * 0.55, cy + r * 0.55], 110, 250, fill=(255, 255, 255, 230), width=max(4, int(26 * s)))


def help_(draw, size):
    w, h = size
    s = h / 600
    font = ImageFont.truetype(FONT, int(230 * s))
    for x, y, r, color in [(0.66, 0.4, 170, (255, 255, 255, 200)), (0.86, 0.3, 95, (255, 241, 204, 210)), (0.22, 0.45, 120, (255, 255, 255, 110))]:
        cx, cy, rr = w * x, h * y, r * s
        draw.ellipse([cx - rr, cy - rr, cx + rr, cy + rr], fill=color)
        f = ImageFont.truetype(FONT, int(rr * 1.35))
        draw.text((cx, cy + rr * 0.05), "?", font=f, anchor="mm", fill=(90, 120, 150, 190))
    del font


PICTURES = {
    "invoices": ((94, 129, 172), (52, 78, 112), invoices),
    "feedback": ((233, 150, 98), (176, 94, 58), feedback),
    "contact": ((88, 150, 132), (46, 98, 86), contact),
    "help": ((128, 118, 176), (78, 70, 128), help_),
}


def chat_tile():
    # Light doodles on white, drawn with wrap-around so that the tile repeats seamlessly.
    size = 512
    image = Image.new("RGB", (size, size), (255, 255, 255))
    draw = ImageDraw.Draw(image)
    random.seed(7)
    ink = (196, 200, 206)
    cells = 5
    for i in range(cells * cells):
        # A jittered grid spreads the doodles evenly.
        x = (i % cells + random.uniform(0.2, 0.8)) * size / cells
        y = (i // cells + random.uniform(0.2, 0.8)) * size / cells
        kind = random.choice(["circle", "star", "fork", "leaf", "wave"])
        r = random.uniform(14, 26)
        for dx in (-size, 0, size):
            for dy in (-size, 0, size):
                cx, cy = x + dx, y + dy
                if kind == "circle":
                    draw.ellipse([cx - r, cy - r, cx + r, cy + r], outline=ink, width=4)
                elif kind == "star":
                    pts = []
                    for k in range(10):
                        a = math.pi / 5 * k - math.pi / 2
                        rr = r if k % 2 == 0 else r * 0.45
                        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
                    draw.polygon(pts, outline=ink, width=4)
                elif kind == "fork":
                    draw.line([(cx, cy - r), (cx, cy + r * 1.3)], fill=ink, width=4)
                    for t in (-1, 0, 1):
                        draw.line([(cx + t * r * 0.35, cy - r), (cx + t * r * 0.35, cy - r * 0.35)], fill=ink, width=3)
                    draw.arc([cx - r * 0.4, cy - r * 0.7, cx + r * 0.4, cy], 0, 180, fill=ink, width=3)
                elif kind == "leaf":
                    draw.ellipse([cx - r, cy - r * 0.45, cx + r, cy + r * 0.45], outline=ink, width=4)
                    draw.line([(cx - r, cy), (cx + r, cy)], fill=ink, width=3)
                else:
                    pts = [(cx - r * 1.2 + t * r * 0.3, cy + math.sin(t * 1.2) * r * 0.35) for t in range(9)]
                    draw.line(pts, fill=ink, width=4)
    image.save(os.path.join(ROOT, "images", "chat-background.png"), optimize=True)


def main():
    for name, (top, bottom, paint) in PICTURES.items():
        for suffix, size in SIZES.items():
            picture = overlay(gradient(size, top, bottom), paint)
            picture.save(os.path.join(HEADER, f"{name}{suffix}.jpg"), quality=82, optimize=True, progressive=True)
    # The legal headers of the tenants have no desktop variant of their own: the same picture.
    for tenant in ("orv", "plattora", "vik"):
        folder = os.path.join(ROOT, "images", tenant)
        source = os.path.join(folder, "legal_header.png")
        if os.path.exists(source):
            Image.open(source).convert("RGB").resize((1920, 480)).save(
                os.path.join(folder, "legal_header_desktop.png"), optimize=True)
    chat_tile()


if __name__ == "__main__":
    main()

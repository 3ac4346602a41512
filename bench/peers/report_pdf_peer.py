#!/usr/bin/python3
"""Writes a saved prepared report (.prf) to PDF with reportlab, drawing what ReportPainter draws:
per page the filled rectangles, the texts (inset, aligned in their boxes, bold drawn twice as the
synthesised bold of a font without a bold face) and each distinct frame line once, in the
library's fastest way (one text object per page, one path per line width).

Usage: report_pdf_peer.py REPORT.prf OUT.pdf FONT_FAMILY
FONT_FAMILY is looked up with fc-match, so the peer embeds the same font file as the program.
Prints one line: "pages=<n> seconds=<drawing and writing> font_seconds=<font loading> bytes=<size>".
"""
import json
import os
import subprocess
import sys
import time

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

PT_PER_MM = 72.0 / 25.4
TEXT_INSET_MM = 0.6
PAPER_MM = {"A4": (210.0, 297.0), "Letter": (215.9, 279.4)}


def font_file(family):
    found = subprocess.run(["fc-match", "-f", "%{file}:%{index}", family], check=True,
                           capture_output=True, text=True).stdout
    path, _, index = found.rpartition(":")
    return path, int(index or 0)


def paper_points(page):
    width, height = PAPER_MM.get(page.get("paper", "A4"), PAPER_MM["A4"])
    if page.get("orientation", "").lower() == "landscape":
        width, height = height, width
    return width * PT_PER_MM, height * PT_PER_MM


def colour(name, fallback=(0, 0, 0)):
    if not name:
        return fallback
    return tuple(int(name[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def draw_texts(c, texts, fonts, font_name, paper_height):
    """One text object for the page's texts, as the fastest use of the library."""
    face = pdfmetrics.getFont(font_name).face
    inset = TEXT_INSET_MM * PT_PER_MM
    text = c.beginText()
    current = None
    for item in texts:
        if item["font"] != current:
            current = item["font"]
            spec = fonts[current]
            size = spec["size"]
            text.setFont(font_name, size)
            text.setFillColorRGB(*colour(spec.get("color")))
            ascent = face.ascent * size / 1000.0
            line_height = (face.ascent - face.descent) * size / 1000.0
            offsets = (0.0, 0.5) if spec.get("bold") else (0.0,)
        x, y, w, h = (v * PT_PER_MM for v in item["rect"])
        lines = item["text"].split("\n")
        block = line_height * len(lines)
        valign = item.get("valign", "center")
        top = y if valign == "top" else y + h - block if valign == "bottom" else y + (h - block) / 2
        align = item.get("align", "left")
        for i, line in enumerate(lines):
            baseline = paper_height - (top + i * line_height + ascent)
            if align == "left":
                left = x + inset
            else:
                width = pdfmetrics.stringWidth(line, font_name, size)
                left = x + w - inset - width if align == "right" else x + (w - width) / 2
            for dx in offsets:
                text.setTextOrigin(left + dx, baseline)
                text.textOut(line)
    c.drawText(text)


def prepare(report):
    """What is the input's and not the library's work, done before the clock starts: points
    instead of millimetres, and each shared frame line once, grouped by width (as ReportPainter
    draws them)."""
    width, height = paper_points(report["page"])
    pages = []
    for page in report["pages"]:
        rects = [([v * PT_PER_MM for v in r["rect"]], colour(r.get("fill"), (1, 1, 1))) for r in page["rects"]]
        by_width, seen = {}, set()
        for ln in page["lines"]:
            x1, y1, x2, y2 = (v * PT_PER_MM for v in ln["line"])
            lw = ln.get("width", 0.2) * PT_PER_MM
            key = (round(x1, 2), round(y1, 2), round(x2, 2), round(y2, 2), round(lw, 2))
            if key not in seen:
                seen.add(key)
                by_width.setdefault(lw, []).append((x1, height - y1, x2, height - y2))
        pages.append((rects, page["texts"], by_width))
    return (width, height), pages


def write(report, pages, paper, out, font_name):
    width, height = paper
    c = canvas.Canvas(out, pagesize=(width, height), pageCompression=1)
    fonts = report["fonts"]
    for rects, texts, lines_by_width in pages:
        for (x, y, w, h), fill in rects:
            c.setFillColorRGB(*fill)
            c.rect(x, height - y - h, w, h, stroke=0, fill=1)
        draw_texts(c, texts, fonts, font_name, height)
        for lw, lines in lines_by_width.items():
            c.setLineWidth(lw)
            c.setLineCap(2)
            c.lines(lines)
        c.showPage()
    c.save()
    return len(pages)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    prf, out, family = sys.argv[1:]
    with open(prf, encoding="utf-8") as f:
        report = json.load(f)
    paper, pages = prepare(report)
    start = time.perf_counter()
    path, index = font_file(family)
    pdfmetrics.registerFont(TTFont("ReportFont", path, subfontIndex=index))
    loaded = time.perf_counter()
    count = write(report, pages, paper, out, "ReportFont")
    done = time.perf_counter()
    print(f"pages={count} seconds={done - loaded:.3f} font_seconds={loaded - start:.3f} bytes={os.path.getsize(out)}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws Quillet's 16x16 toolbar and menu glyphs into Resources/glyphs/*.png.

Run once when a glyph is added or changed; the pictures are committed. Plain Python (zlib),
so nothing beyond the interpreter is needed.
"""
import math
import os
import struct
import zlib

N = 16
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "glyphs")

INK = (60, 60, 70)
PAPER = (255, 255, 255)
FOLDER = (232, 184, 64)
FOLDER_DARK = (170, 120, 30)
DB = (90, 130, 200)
DB_DARK = (40, 70, 140)
GREEN = (40, 160, 60)
RED = (210, 50, 40)
BLUE = (50, 100, 210)
GREY = (150, 150, 160)
ORANGE = (230, 130, 30)
PURPLE = (130, 80, 180)


class Canvas:
    def __init__(self):
        self.px = [[None] * N for _ in range(N)]

    def dot(self, x, y, c):
        if 0 <= x < N and 0 <= y < N:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, c)
            self.dot(x, y1, c)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, c)
            self.dot(x1, y, c)

    def line(self, x0, y0, x1, y1, c, w=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            for dx in range(w):
                for dy in range(w):
                    self.dot(x + dx, y + dy, c)

    def poly(self, pts, c):
        for y in range(N):
            for x in range(N):
                if inside(x + 0.5, y + 0.5, pts):
                    self.dot(x, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(N):
            for x in range(N):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.dot(x, y, c)

    def ring(self, cx, cy, r, c, w=1.2):
        for y in range(N):
            for x in range(N):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if r - w <= d <= r:
                    self.dot(x, y, c)

    def png(self, path):
        raw = b""
        for row in self.px:
            raw += b"\0" + b"".join(bytes((*c, 255)) if c else b"\0\0\0\0" for c in row)
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0))
        data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(data)


def inside(x, y, pts):
    result = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


# Building blocks.
def page(c, x0=3, y0=1, x1=12, y1=14):
    c.rect(x0, y0, x1, y1, PAPER)
    c.frame(x0, y0, x1, y1, INK)
    for y in range(y0 + 3, y1 - 1, 2):
        c.line(x0 + 2, y, x1 - 2, y, GREY)


def folder(c, y0=4):
    c.rect(1, y0, 6, y0 + 1, FOLDER_DARK)
    c.rect(1, y0 + 1, 14, 13, FOLDER)
    c.frame(1, y0 + 1, 14, 13, FOLDER_DARK)


def cylinder(c, x0=2, x1=11, y0=2, y1=13, fill=DB, edge=DB_DARK):
    c.rect(x0, y0 + 1, x1, y1 - 1, fill)
    c.line(x0, y0 + 1, x0, y1 - 1, edge)
    c.line(x1, y0 + 1, x1, y1 - 1, edge)
    c.line(x0 + 1, y0, x1 - 1, y0, edge)
    c.line(x0 + 1, y1, x1 - 1, y1, edge)
    c.line(x0 + 1, y0 + 2, x1 - 1, y0 + 2, edge)


def floppy(c, x0=1, y0=1, x1=14, y1=14, color=BLUE):
    c.rect(x0, y0, x1, y1, color)
    c.rect(x0 + 3, y0 + 1, x1 - 3, y0 + 5, PAPER)
    c.rect(x0 + 3, y1 - 4, x1 - 3, y1, (220, 220, 230))
    c.frame(x0, y0, x1, y1, INK)


def play(c, x0=4, color=GREEN):
    c.poly([(x0, 2), (x0 + 10, 8), (x0, 14)], color)


def cross(c, x0, y0, size, color=RED, w=2):
    c.line(x0, y0, x0 + size, y0 + size, color, w)
    c.line(x0 + size, y0, x0, y0 + size, color, w)


def check(c, color=GREEN):
    c.line(8, 11, 10, 13, color, 2)
    c.line(10, 13, 14, 7, color, 2)


def plus(c, cx=12, cy=4, color=GREEN):
    c.rect(cx - 3, cy - 1, cx + 2, cy, color)
    c.rect(cx - 1, cy - 3, cx, cy + 2, color)


def arrow_right(c, y, color, x0=2, x1=13):
    c.rect(x0, y - 1, x1 - 4, y, color)
    c.poly([(x1 - 4, y - 4), (x1 + 1, y), (x1 - 4, y + 4)], color)


def arrow_left(c, y, color, x0=2, x1=13):
    c.rect(x0 + 4, y - 1, x1, y, color)
    c.poly([(x0 + 4, y - 4), (x0 - 1, y), (x0 + 4, y + 4)], color)


def window(c, x0=1, y0=2, x1=14, y1=13, bar=BLUE):
    c.rect(x0, y0, x1, y1, PAPER)
    c.rect(x0, y0, x1, y0 + 2, bar)
    c.frame(x0, y0, x1, y1, INK)


GLYPHS = {}


def glyph(fn):
    GLYPHS[fn.__name__.replace("_", "-")] = fn
    return fn


@glyph
def project_new(c):
    folder(c)
    plus(c, 12, 4)


@glyph
def project_open(c):
    folder(c)
    c.poly([(3, 13), (5, 8), (15, 8), (13, 13)], (250, 214, 110))


@glyph
def project_save(c):
    folder(c, 5)
    floppy(c, 8, 8, 15, 15)


@glyph
def project_close(c):
    folder(c)
    cross(c, 9, 8, 5)


@glyph
def folder_(c):
    folder(c)


GLYPHS["folder"] = GLYPHS.pop("folder-")


@glyph
def print_(c):
    c.rect(4, 1, 11, 6, PAPER)
    c.frame(4, 1, 11, 6, INK)
    c.rect(1, 6, 14, 11, GREY)
    c.frame(1, 6, 14, 11, INK)
    c.rect(4, 10, 11, 14, PAPER)
    c.frame(4, 10, 11, 14, INK)
    c.dot(12, 8, GREEN)


GLYPHS["print"] = GLYPHS.pop("print-")


@glyph
def log(c):
    page(c)
    c.rect(5, 4, 6, 5, ORANGE)
    c.rect(5, 8, 6, 9, ORANGE)


@glyph
def exit(c):
    c.rect(2, 1, 9, 14, (180, 130, 80))
    c.frame(2, 1, 9, 14, INK)
    arrow_right(c, 8, RED, 7, 14)


@glyph
def db_connect(c):
    cylinder(c)
    c.line(12, 9, 15, 9, GREEN, 2)
    c.rect(12, 7, 13, 12, GREEN)


@glyph
def db_connect_file(c):
    page(c, 1, 1, 8, 11)
    cylinder(c, 7, 14, 6, 15)


@glyph
def db_disconnect(c):
    cylinder(c)
    cross(c, 10, 9, 5)


@glyph
def trans_begin(c):
    cylinder(c, 1, 10)
    play(c, 9, GREEN)


@glyph
def trans_commit(c):
    cylinder(c, 1, 10)
    check(c)


@glyph
def trans_rollback(c):
    cylinder(c, 1, 10)
    arrow_left(c, 11, ORANGE, 7, 15)


@glyph
def query_new(c):
    page(c)
    plus(c, 13, 4)


@glyph
def query_open(c):
    page(c, 1, 1, 9, 13)
    folder(c, 8)


@glyph
def query_save(c):
    floppy(c)


@glyph
def query_save_all(c):
    floppy(c, 0, 0, 10, 10, DB_DARK)
    floppy(c, 5, 5, 15, 15)


@glyph
def delete(c):
    cross(c, 3, 3, 9, RED, 2)


@glyph
def execute(c):
    play(c)


@glyph
def execute_all(c):
    play(c, 1)
    play(c, 7)


@glyph
def cancel(c):
    c.rect(3, 3, 12, 12, RED)
    c.frame(3, 3, 12, 12, (140, 20, 20))


@glyph
def param_refresh(c):
    c.ring(8, 8, 6.5, BLUE, 2)
    c.poly([(10, 0), (15, 3), (10, 6)], BLUE)
    c.rect(6, 6, 9, 9, ORANGE)


@glyph
def designer(c):
    c.rect(1, 1, 6, 6, PAPER)
    c.frame(1, 1, 6, 6, INK)
    c.rect(9, 8, 14, 14, PAPER)
    c.frame(9, 8, 14, 14, INK)
    c.line(6, 4, 11, 8, BLUE)


@glyph
def result_pane(c):
    window(c)
    for y in (7, 10):
        c.line(2, y, 13, y, GREY)
    for x in (5, 9):
        c.line(x, 5, x, 12, GREY)


@glyph
def query_explorer(c):
    window(c)
    c.rect(2, 5, 5, 12, FOLDER)


@glyph
def db_explorer(c):
    window(c)
    cylinder(c, 7, 12, 6, 12)


@glyph
def history_explorer(c):
    c.disc(8, 8, 7, PAPER)
    c.ring(8, 8, 7, INK)
    c.line(8, 8, 8, 3, INK)
    c.line(8, 8, 11, 10, RED)


@glyph
def param_panel(c):
    window(c)
    c.rect(2, 9, 13, 12, (250, 230, 170))
    c.line(2, 9, 13, 9, INK)


@glyph
def tab_close(c):
    c.rect(1, 4, 7, 6, GREY)
    c.rect(1, 6, 14, 13, PAPER)
    c.frame(1, 6, 14, 13, INK)
    cross(c, 9, 1, 5, RED, 1)


@glyph
def split_editor(c):
    window(c)
    c.line(1, 8, 14, 8, INK)


@glyph
def tab_prev(c):
    arrow_left(c, 8, BLUE)


@glyph
def tab_next(c):
    arrow_right(c, 8, BLUE)


@glyph
def diff(c):
    page(c, 0, 1, 7, 14)
    page(c, 8, 1, 15, 14)
    c.line(2, 6, 5, 6, RED)
    c.line(10, 6, 13, 6, GREEN)


@glyph
def options(c):
    c.disc(8, 8, 6, GREY)
    for a in range(0, 360, 45):
        r = math.radians(a)
        c.disc(8 + 6.5 * math.cos(r), 8 + 6.5 * math.sin(r), 1.5, GREY)
    c.disc(8, 8, 2.5, PAPER)


@glyph
def help(c):
    c.disc(8, 8, 7.5, BLUE)
    c.ring(8, 6, 3, PAPER, 1.5)
    c.rect(4, 6, 7, 9, BLUE)
    c.rect(7, 8, 8, 10, PAPER)
    c.rect(7, 12, 8, 13, PAPER)


@glyph
def search_files(c):
    page(c, 1, 1, 9, 12)
    c.ring(10, 10, 4.5, INK, 1.5)
    c.line(13, 13, 15, 15, INK, 2)


def magnifier(c, cx=6, cy=6, r=4.5):
    c.disc(cx, cy, r - 1, (220, 235, 250))
    c.ring(cx, cy, r, INK, 1.5)
    c.line(cx + 3, cy + 3, cx + 7, cy + 7, INK, 2)


def curved_arrow(c, left):
    # A half circle over the top ending in an arrow head at the bottom.
    c.ring(8, 9, 5.5, BLUE, 1.8)
    c.rect(0, 9, 15, 15, None)
    if left:
        c.poly([(0, 8), (6, 8), (3, 13)], BLUE)
    else:
        c.poly([(10, 8), (16, 8), (13, 13)], BLUE)


@glyph
def undo(c):
    curved_arrow(c, True)


@glyph
def redo(c):
    curved_arrow(c, False)


@glyph
def cut(c):
    c.line(4, 1, 10, 10, INK)
    c.line(11, 1, 5, 10, INK)
    c.ring(4, 12, 2.8, RED, 1.3)
    c.ring(12, 12, 2.8, RED, 1.3)


@glyph
def copy(c):
    page(c, 1, 1, 9, 11)
    page(c, 6, 4, 14, 14)


@glyph
def paste(c):
    c.rect(2, 2, 11, 14, FOLDER)
    c.frame(2, 2, 11, 14, FOLDER_DARK)
    c.rect(5, 1, 8, 3, GREY)
    page(c, 7, 6, 14, 15)


@glyph
def comment(c):
    page(c)
    c.line(5, 4, 6, 2, GREEN, 1)
    c.line(8, 4, 9, 2, GREEN, 1)
    c.rect(4, 6, 11, 6, GREEN)
    c.rect(4, 8, 11, 8, GREEN)
    c.rect(4, 10, 11, 10, GREEN)


@glyph
def uncomment(c):
    page(c)
    c.rect(4, 6, 11, 6, INK)
    c.rect(4, 8, 11, 8, INK)
    cross(c, 9, 9, 5, RED, 1)


@glyph
def find(c):
    magnifier(c)


@glyph
def find_prev(c):
    magnifier(c, 9, 6)
    c.poly([(0, 12), (4, 9), (4, 15)], BLUE)


@glyph
def find_next(c):
    magnifier(c)
    c.poly([(15, 12), (11, 9), (11, 15)], BLUE)


@glyph
def replace(c):
    magnifier(c)
    c.rect(9, 10, 15, 15, (250, 230, 170))
    c.frame(9, 10, 15, 15, ORANGE)


@glyph
def goto_line(c):
    page(c)
    c.rect(4, 7, 11, 8, ORANGE)
    arrow_right(c, 8, BLUE, 0, 5)


@glyph
def highlight(c):
    page(c)
    c.rect(4, 6, 11, 8, (255, 240, 80))
    c.rect(4, 10, 9, 12, (255, 240, 80))


@glyph
def format_sql(c):
    page(c)
    c.rect(5, 6, 10, 6, BLUE)
    c.rect(7, 8, 11, 8, BLUE)
    c.rect(7, 10, 11, 10, BLUE)
    c.rect(5, 12, 9, 12, BLUE)


@glyph
def hot_key(c):
    # A key cap.
    c.rect(2, 3, 13, 12, (235, 235, 240))
    c.frame(2, 3, 13, 12, INK)
    c.line(3, 11, 12, 11, GREY)
    c.rect(6, 5, 9, 6, INK)
    c.rect(7, 7, 8, 9, INK)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in sorted(GLYPHS.items()):
        canvas = Canvas()
        draw(canvas)
        canvas.png(os.path.join(OUT, name + ".png"))
    with open(os.path.join(OUT, "glyphs.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/glyphs">\n')
        for name in sorted(GLYPHS):
            f.write('  <file>%s.png</file>\n' % name)
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
# Draws the cairo fixtures of the PDF import tests: shapes in several colours,
# a transparency group and an image on one page, a three-page document, and
# a plain EPS file.
import math
import sys

import cairo

out = sys.argv[1] if len(sys.argv) > 1 else "."


def shapes(cr):
    # Red filled rectangle 72 x 36 pt at (36, 36) from the bottom-left.
    cr.set_source_rgb(1, 0, 0)
    cr.rectangle(36, 792 - 72, 72, 36)
    cr.fill()
    # Blue stroked rectangle.
    cr.set_source_rgb(0, 0, 1)
    cr.set_line_width(1)
    cr.rectangle(144, 792 - 108, 72, 72)
    cr.stroke()
    # Green filled circle, radius 36 pt.
    cr.set_source_rgb(0, 0.5, 0)
    cr.arc(324, 792 - 72, 36, 0, 2 * math.pi)
    cr.fill()
    # Black open Bezier.
    cr.set_source_rgb(0, 0, 0)
    cr.move_to(36, 792 - 200)
    cr.curve_to(100, 792 - 300, 200, 792 - 100, 300, 792 - 200)
    cr.stroke()


pdf = cairo.PDFSurface(f"{out}/cairo_shapes.pdf", 612, 792)
cr = cairo.Context(pdf)
shapes(cr)
# A transparency group holding one magenta square.
cr.push_group()
cr.set_source_rgb(1, 0, 1)
cr.rectangle(36, 792 - 400, 50, 50)
cr.fill()
cr.pop_group_to_source()
cr.paint_with_alpha(0.5)
# A 4 x 2 RGB image.
img = cairo.ImageSurface(cairo.FORMAT_RGB24, 4, 2)
icr = cairo.Context(img)
icr.set_source_rgb(1, 1, 1)
icr.paint()
icr.set_source_rgb(0, 0, 0)
icr.rectangle(0, 0, 2, 2)
icr.fill()
img.flush()
cr.save()
cr.translate(400, 792 - 400)
cr.scale(10, 10)
cr.set_source_surface(img, 0, 0)
cr.get_source().set_filter(cairo.FILTER_NEAREST)
cr.paint()
cr.restore()
pdf.finish()

# Only outlines, for the variants made with qpdf.
pdf = cairo.PDFSurface(f"{out}/cairo_outlines.pdf", 612, 792)
cr = cairo.Context(pdf)
shapes(cr)
pdf.finish()

# Three pages, page n holding n red squares.
pdf = cairo.PDFSurface(f"{out}/cairo_pages.pdf", 200, 200)
cr = cairo.Context(pdf)
for page in range(1, 4):
    cr.set_source_rgb(1, 0, 0)
    for i in range(page):
        cr.rectangle(10 + 40 * i, 10, 30, 30)
        cr.fill()
    cr.show_page()
pdf.finish()

eps = cairo.PSSurface(f"{out}/cairo.eps", 200, 200)
eps.set_eps(True)
cr = cairo.Context(eps)
cr.set_source_rgb(1, 0, 0)
cr.rectangle(10, 10, 50, 50)
cr.fill()
eps.finish()

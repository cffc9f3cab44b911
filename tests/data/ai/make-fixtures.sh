#!/usr/bin/env bash
# Remakes the PDF and EPS fixtures of the Illustrator/PDF import tests from
# the drawings in this folder, with Debian tools that CI does not need:
# python3-cairo, ghostscript, inkscape and qpdf
# (scripts/install-deps.sh --fixture-tools installs them).
set -euo pipefail
cd "$(dirname "$0")"
/usr/bin/python3 make_cairo.py .
ps2pdf drawing.ps gs_drawing.pdf
# Ghostscript writes a 160 KB prolog after the header; the header is all the
# reader judges, so only the first 4 KB are kept.
gs -q -dNOPAUSE -dBATCH -sDEVICE=eps2write -sOutputFile=- drawing.ps | head -c 4096 >gs.eps
inkscape drawing.svg --export-type=pdf --export-filename=inkscape_drawing.pdf 2>/dev/null
inkscape drawing.svg --export-type=eps --export-filename=inkscape.eps 2>/dev/null
qpdf --object-streams=generate cairo_outlines.pdf cairo_outlines_objstm.pdf
qpdf --stream-data=uncompress --compress-streams=n cairo_outlines.pdf cairo_outlines_uncompressed.pdf
# A 16 x 8 fax picture (left half black) as raw CCITT G4 data.
gs -q -dNOPAUSE -dBATCH -sDEVICE=tiffg4 -r72 -g16x8 -sOutputFile=fax.tif fax.ps
/usr/bin/python3 fax_strip.py fax.tif fax_g4.bin
rm -f fax.tif

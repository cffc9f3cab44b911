#!/usr/bin/env bash
# Writes the SVG fixtures of the import tests with two outside drawing
# programs, so the tests read files as those programs write them:
#   cairo.svg     by cairo (python3-cairo): strokes in points, glyphs as
#                 symbols placed by use, a picture clipped to a circle;
#   inkscape.svg  by Inkscape (inkscape): a millimetre document it rewrites
#                 in its own dialect, one rectangle turned into path data.
# The committed files are what the tests read; run this again only to
# remake them (scripts/install-deps.sh --fixture-tools installs both).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$py" - "$here/cairo.svg" <<'EOF'
import cairo, math, sys
# 200 x 100 points; one point is 25.4/72 mm.
surface = cairo.SVGSurface(sys.argv[1], 200, 100)
surface.restrict_to_version(cairo.SVG_VERSION_1_1)
cr = cairo.Context(surface)
cr.set_line_width(1)
cr.set_source_rgb(1, 0, 0)
cr.rectangle(10, 10, 60, 30)
cr.stroke()
cr.set_source_rgb(0, 0, 1)
cr.arc(120, 30, 20, 0, 2 * math.pi)
cr.stroke()
cr.set_source_rgb(0, 0.5, 0)
cr.move_to(10, 90)
cr.curve_to(40, 50, 70, 50, 100, 90)
cr.stroke()
# An 8 x 4 picture drawn 40 x 20 points large, clipped to a circle.
img = cairo.ImageSurface(cairo.FORMAT_RGB24, 8, 4)
ic = cairo.Context(img)
ic.set_source_rgb(1, 1, 1)
ic.paint()
cr.save()
cr.arc(160, 75, 15, 0, 2 * math.pi)
cr.clip()
cr.translate(140, 65)
cr.scale(5, 5)
cr.set_source_surface(img, 0, 0)
cr.paint()
cr.restore()
cr.set_source_rgb(0, 0, 0)
cr.select_font_face("DejaVu Sans")
cr.set_font_size(12)
cr.move_to(110, 95)
cr.show_text("Vt")
surface.finish()
EOF

png=$("$py" -c '
import base64, cairo, io
img = cairo.ImageSurface(cairo.FORMAT_RGB24, 8, 4)
c = cairo.Context(img)
c.set_source_rgb(1, 1, 1)
c.paint()
b = io.BytesIO()
img.write_to_png(b)
print(base64.b64encode(b.getvalue()).decode())')

# 100 x 60 mm, one user unit a millimetre.
cat > "$work/drawing.svg" <<EOF
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="100mm" height="60mm" viewBox="0 0 100 60">
  <defs>
    <clipPath id="round"><circle cx="85" cy="45" r="8"/></clipPath>
  </defs>
  <g id="layer1">
    <rect id="frame" x="5" y="5" width="40" height="20" rx="3" style="fill:none;stroke:#ff0000;stroke-width:0.2"/>
    <circle id="dot" cx="60" cy="15" r="8" style="fill:none;stroke:#0000ff;stroke-width:0.2"/>
    <path id="wave" d="M 5 50 C 15 35 25 35 35 50 S 55 65 65 50" style="fill:none;stroke:#008000;stroke-width:0.2"/>
    <use id="dotcopy" xlink:href="#dot" transform="translate(25 0)"/>
    <g id="pair" style="fill:none;stroke:#ff00ff;stroke-width:0.2">
      <rect x="5" y="30" width="10" height="5"/>
      <rect x="20" y="30" width="10" height="5"/>
    </g>
    <use id="paircopy" xlink:href="#pair" transform="translate(0 8)"/>
    <image id="pic" x="75" y="40" width="20" height="10" clip-path="url(#round)" xlink:href="data:image/png;base64,$png"/>
    <text id="label" x="40" y="35" style="font-family:'DejaVu Sans';font-size:6px;fill:#000000">Vantor</text>
  </g>
</svg>
EOF
HOME="$work" inkscape --actions="select-by-id:frame;object-to-path" --export-type=svg \
  --export-filename="$here/inkscape.svg" "$work/drawing.svg" 2>/dev/null

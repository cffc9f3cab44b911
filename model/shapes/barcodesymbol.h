#pragma once

// Draws a barcode's symbol, zint for codes and OpenCV for markers, and turns
// the drawing into SVG text or into the path the barcode shape outputs.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class BarCodeShape;
class PathShape;
struct BarcodeType;

// A barcode symbol as the encoders draw it: SVG-like units, Y growing down.
struct SymbolRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct SymbolText
{
    float x = 0.0f;     // anchor point on the baseline
    float y = 0.0f;
    float size = 0.0f;  // font size in symbol units
    int rotation = 0;   // degrees, clockwise on the Y-down page
    int align = 0;      // 0 centre, 1 left (start), 2 right (end)
    QByteArray text;    // UTF-8
};

struct SymbolDrawing
{
    float width = 0.0f;
    float height = 0.0f;
    std::vector<SymbolRect> rects;
    std::vector<SymbolText> texts;
    bool monospace = false; // EAN and UPC digits
    bool bold = false;
    // Markers write their path element even when no cell is black.
    bool alwaysWritePath = false;
};

// What the property dialog shows for a marker family this OpenCV build lacks.
extern const char *const kMarkerUnavailable;

// Draws the shape's symbol for text: markers through OpenCV, everything else
// through zint. false with error set (zint's text without its number) when
// the payload or the settings are rejected.
bool drawSymbol(const BarCodeShape &shape, const QByteArray &text, SymbolDrawing &out,
                QString &error);
bool drawMarker(const BarcodeType &entry, const QByteArray &text, int border,
                SymbolDrawing &out, QString &error);

// Black cells of a side × side grey image (0 black) as rectangles on a grid
// of 10 units per cell, vertical runs of equal columns merged, turned by 180
// degrees.
std::vector<SymbolRect> markerRectangles(const uint8_t *pixels, int side, int stride);

// The SVG text of a drawing.
QByteArray drawingToSvg(const SymbolDrawing &drawing);
// The symbol as SVG text; empty on failure, with the reason in the shape's
// renderError.
QByteArray symbolToSvg(BarCodeShape &shape, const QByteArray &text);
QByteArray markerToSvg(BarCodeShape &shape, const BarcodeType &entry, const QByteArray &text,
                       int border);

// The drawing as one path the caller owns, Y turned upward as an SVG import
// does: rectangles as closed line loops, texts as glyph outlines. Null when
// the drawing has no geometry.
PathShape *drawingToPath(const SymbolDrawing &drawing);

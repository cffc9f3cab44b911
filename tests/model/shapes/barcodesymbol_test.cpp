/*
 * Tests the stage between the encoder and the finished outline. A symbol is first a drawing of
 * rectangles and texts with y pointing down, which is then written as SVG text or turned into a
 * path with y pointing up. Markers start from a black and white image whose runs are merged into
 * rectangles of ten units per pixel. On failure the SVG functions return an empty array and leave
 * the reason in the shape's renderError.
 */
#include "model/shapes/barcodesymbol.h"

#include "model/shapes/barcodeshape.h"
#include "model/shapes/barcodetype.h"
#include "shapetestsupport.h"

#include <opencv2/aruco.hpp>

#include <regex>
#include <string>

namespace {

using BarcodeSymbolTest = ShapeTest;

// The exact prologue of the SVG output. The expected texts are compared byte for byte, so a change
// in the writer's spacing or line breaks has to be made here as well.
const char *const kHead =
    "<?xml version=\"1.0\" standalone=\"no\"?>\n"
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
    "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";

// Builds a picture from text, one byte per pixel, row after row without padding: # becomes 0
// (black), any other character 255. The rows must have equal length, since the width is passed
// separately.
std::vector<uint8_t> image(const std::vector<const char *> &rows)
{
    std::vector<uint8_t> px;
    for (const char *r : rows)
        for (const char *c = r; *c; ++c)
            px.push_back(*c == '#' ? 0 : 255);
    return px;
}

// Sum of the areas of the rectangles of an SVG path text.
double pathArea(const std::string &svg)
{
    // Groups 3 and 4 are width and height. The sum equals the black area only if the rectangles do
    // not overlap, which is what makes it a useful check on the merging.
    static const std::regex rect("M(-?[0-9.]+) (-?[0-9.]+)h([0-9.]+)v([0-9.]+)h-([0-9.]+)Z");
    double area = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it)
        area += std::stod((*it)[3]) * std::stod((*it)[4]);
    return area;
}

} // namespace

TEST_F(BarcodeSymbolTest, SvgOfADrawingByteForByte)
{
    SymbolDrawing d;
    // The size attributes are rounded up to whole units: 12.2 becomes 13, while 3.0 stays 3.
    d.width = 12.2f;
    d.height = 3.0f;
    // One third is written as 0.333333. All rectangles go into a single path element, one closed
    // subpath after the other.
    d.rects = {{0, 0, 3.5f, 1.0f / 3.0f}, {12, 0.5f, 0.25f, 2}};
    SymbolText a;
    a.x = 6;
    a.y = 2.5f;
    a.size = 1.4f;
    // Covers the four characters that need an entity, and a two-byte UTF-8 letter that must pass
    // through unchanged.
    a.text = "a&<\">\xc3\xa9";
    SymbolText b = a;
    // Alignment 0 is written as middle, 1 as start and 2 as end. A rotation adds a transform that
    // turns the text about its own anchor point; at 0 the attribute is left out.
    b.align = 1;
    b.rotation = 90;
    b.text = "1";
    SymbolText c = a;
    c.align = 2;
    c.text = "2";
    d.texts = {a, b, c};
    d.bold = true;
    const QByteArray expected = QByteArray(kHead) +
        "<svg width=\"13\" height=\"3\" stroke=\"none\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\">\n"
        "<g id=\"barcode\" fill=\"#000000\">\n"
        "  <path d=\"M0 0h3.5v0.333333h-3.5ZM12 0.5h0.25v2h-0.25Z\"/>\n"
        "<text x=\"6\" y=\"2.5\" text-anchor=\"middle\" font-family=\"Arial, sans-serif\" font-size=\"1.4\" "
        "font-weight=\"bold\">a&amp;&lt;&quot;&gt;\xc3\xa9</text>\n"
        "<text x=\"6\" y=\"2.5\" text-anchor=\"start\" font-family=\"Arial, sans-serif\" font-size=\"1.4\" "
        "font-weight=\"bold\" transform=\"rotate(90,6,2.5)\">1</text>\n"
        "<text x=\"6\" y=\"2.5\" text-anchor=\"end\" font-family=\"Arial, sans-serif\" font-size=\"1.4\" "
        "font-weight=\"bold\">2</text>\n"
        "</g>\n</svg>\n";
    EXPECT_EQ(drawingToSvg(d), expected);

    // No rectangles: no path element, unless it is a marker's.
    SymbolDrawing empty;
    empty.width = 1;
    empty.height = 1;
    empty.monospace = true;
    empty.texts = {c};
    const QByteArray svgHead = QByteArray(kHead) +
        "<svg width=\"1\" height=\"1\" stroke=\"none\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\">\n"
        "<g id=\"barcode\" fill=\"#000000\">\n";
    // With no rectangles, an empty line stands where the path element would be.
    EXPECT_EQ(drawingToSvg(empty), svgHead +
              "\n<text x=\"6\" y=\"2.5\" text-anchor=\"end\" font-family=\"monospace\" font-size=\"1.4\">2</text>\n"
              "</g>\n</svg>\n");
    empty.texts.clear();
    // Markers set this flag, so even an empty drawing keeps a path element, with empty data.
    empty.alwaysWritePath = true;
    EXPECT_EQ(drawingToSvg(empty), svgHead + "  <path d=\"\"/>\n</g>\n</svg>\n");
}

TEST_F(BarcodeSymbolTest, ZintSymbolsAsSvg)
{
    BarCodeShape code128;
    code128.setBarcodeType(20);
    const QByteArray svg = symbolToSvg(code128, "12345");
    // The text further down is anchored at x = 79, the middle of this width of 158.
    ASSERT_TRUE(svg.startsWith(QByteArray(kHead) + "<svg width=\"158\" height=\"119\" stroke=\"none\""));
    EXPECT_TRUE(svg.contains("\n<g id=\"barcode\" fill=\"#000000\">\n  <path d=\"M0 0h"));
    EXPECT_TRUE(svg.endsWith("Z\"/>\n<text x=\"79\" y=\"115.4\" text-anchor=\"middle\" "
                             "font-family=\"Arial, sans-serif\" font-size=\"14\">12345</text>\n"
                             "</g>\n</svg>\n"));

    // EAN digits are set in the fixed-pitch face, never bold.
    BarCodeShape ean;
    ean.setBarcodeType(13);
    const QByteArray e = symbolToSvg(ean, "123456789012");
    // The digits come as three pieces of text. The first holds the leading 1 alone, anchored at
    // its end so that it stands to the left of the bars.
    EXPECT_EQ(e.count("font-family=\"monospace\""), 3);
    EXPECT_TRUE(e.contains("text-anchor=\"end\" font-family=\"monospace\" font-size=\"20\">1</text>"));
    EXPECT_FALSE(e.contains("bold"));

    BarCodeShape qr;
    const QByteArray q = symbolToSvg(qr, "abc");
    // The smallest QR code has 21 modules per side; at two units each that makes 42.
    EXPECT_TRUE(q.contains("<svg width=\"42\" height=\"42\""));
    EXPECT_FALSE(q.contains("<text"));
    EXPECT_TRUE(qr.renderError.isEmpty());
}

TEST_F(BarcodeSymbolTest, FailuresGiveEmptySvgAndTheReason)
{
    BarCodeShape ean;
    ean.setBarcodeType(13);
    EXPECT_TRUE(symbolToSvg(ean, "12x").isEmpty());
    EXPECT_EQ(ean.renderError, "Invalid character in data (digits and \"+\" only)");

    BarCodeShape unknown;
    // The field is set directly here, and the range check still happens when the symbol is built.
    unknown.symbology = 260;
    EXPECT_TRUE(symbolToSvg(unknown, "1").isEmpty());
    EXPECT_EQ(unknown.renderError, "Symbology out of range");

    BarCodeShape marker;
    const BarcodeType april = barcodeTypes().value(256);
    EXPECT_TRUE(markerToSvg(marker, april, "abc", 1).isEmpty());
    EXPECT_EQ(marker.renderError, "Invalid Number");
    // This family accepts 0 to 29, so 30 is the first number refused and 29 below is the last that
    // works.
    EXPECT_TRUE(markerToSvg(marker, april, "30", 1).isEmpty());
    EXPECT_EQ(marker.renderError, "Invalid Tag ID");
    EXPECT_FALSE(markerToSvg(marker, april, "29", 1).isEmpty());
    EXPECT_EQ(marker.renderError, "Invalid Tag ID"); // success leaves it
}

TEST_F(BarcodeSymbolTest, MarkerRectanglesMergeRunsAndTurnHalfRound)
{
    // Image rows top to bottom; # is black.
    const std::vector<uint8_t> px = image({
        "#...",
        "....",
        "###.",
        "###.",
    });
    // Each pixel becomes a 10 x 10 square turned half round: column c of 4 starts at x = (3 - c) *
    // 10, and rows follow the same rule for y. The block in columns 0 to 2 and rows 2 to 3
    // therefore covers x from 10 to 40 and y from 0 to 20.
    const std::vector<SymbolRect> rects = markerRectangles(px.data(), 4, 4);
    ASSERT_EQ(rects.size(), 2u);
    // The two equal rows become one rectangle: bottom rows come first, and
    // columns from the right.
    EXPECT_EQ(rects[0].x, 10);
    EXPECT_EQ(rects[0].y, 0);
    EXPECT_EQ(rects[0].width, 30);
    EXPECT_EQ(rects[0].height, 20);
    // The top-left pixel ends at the bottom right.
    EXPECT_EQ(rects[1].x, 30);
    EXPECT_EQ(rects[1].y, 30);
    EXPECT_EQ(rects[1].width, 10);
    EXPECT_EQ(rects[1].height, 10);

    // A run that changes length closes its rectangle and opens a new one.
    const std::vector<uint8_t> steps = image({"##", "#."});
    const std::vector<SymbolRect> s = markerRectangles(steps.data(), 2, 2);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].x, 10);
    EXPECT_EQ(s[0].y, 0);
    EXPECT_EQ(s[0].width, 10);
    EXPECT_EQ(s[0].height, 10);
    EXPECT_EQ(s[1].x, 0);
    EXPECT_EQ(s[1].y, 10);
    EXPECT_EQ(s[1].width, 20);
    EXPECT_EQ(s[1].height, 10);

    const std::vector<uint8_t> white = image({"..", ".."});
    EXPECT_TRUE(markerRectangles(white.data(), 2, 2).empty());
}

TEST_F(BarcodeSymbolTest, MarkerSvgHasOneBorderCellPerSide)
{
    struct Case { int symbology; int cells; };
    // The second number is the count of data cells per side, without the border. 261 is absent
    // because no marker can be drawn for it.
    const Case cases[] = {{256, 4}, {257, 5}, {258, 6}, {259, 6}, {262, 7}};
    for (const Case &c : cases) {
        const BarcodeType entry = barcodeTypes().value(c.symbology);
        BarCodeShape b;
        const QByteArray svg = markerToSvg(b, entry, "1", 1);
        // For 256 this is (4 + 2) * 10 = 60 units.
        const int units = (c.cells + 2) * 10;
        const QByteArray size = "<svg width=\"" + QByteArray::number(units) + "\" height=\""
                                + QByteArray::number(units) + "\"";
        EXPECT_TRUE(svg.contains(size)) << c.symbology;
        // The border row is one rectangle across the whole marker.
        EXPECT_TRUE(svg.contains("<path d=\"M0 0h" + QByteArray::number(units) + "v10h-"))
            << c.symbology;
        // Black area matches the generator's own picture.
        cv::Mat img;
        cv::aruco::getPredefinedDictionary(entry.markerDictionary)
            ->drawMarker(1, c.cells + 2, img, 1);
        // The picture has one pixel per cell, and each black one stands for 10 x 10 = 100 units of
        // area. The comparison ignores position, so the half turn does not matter; a rectangle
        // that is lost or counted twice does.
        const int black = int(img.total()) - cv::countNonZero(img);
        EXPECT_DOUBLE_EQ(pathArea(svg.toStdString()), black * 100.0) << c.symbology;
    }
}

TEST_F(BarcodeSymbolTest, DrawingToPathTurnsYUp)
{
    SymbolDrawing d;
    d.width = 10;
    d.height = 4;
    d.rects = {{1, 0, 2, 4}};
    PathShape *p = drawingToPath(d);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->prims.size(), 4);
    EXPECT_TRUE(p->isClosed());
    const Rect2 r = p->bounds();
    EXPECT_FLOAT_EQ(r.x, 1);
    // The rectangle spans y from 0 to 4 downwards. After the turn it spans -4 to 0, and the box
    // reports the smaller value.
    EXPECT_FLOAT_EQ(r.y, -4);
    EXPECT_FLOAT_EQ(r.width, 2);
    EXPECT_FLOAT_EQ(r.height, 4);
    // drawingToPath gives the caller a new path to delete.
    delete p;

    SymbolDrawing text;
    SymbolText t;
    t.x = 50;
    t.y = 10;
    t.size = 10;
    t.text = "8";
    text.texts = {t};
    p = drawingToPath(text);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isClosed());
    const Rect2 g = p->bounds();
    // A digit centred on x, standing on the baseline (y = -10 once turned).
    EXPECT_NEAR(g.x + g.width / 2, 50, 1.0);
    // With y pointing up, the box's y is its lower edge, which for a digit is the baseline.
    EXPECT_NEAR(g.y, -10, 0.5);
    EXPECT_GT(g.height, 5);
    delete p;

    // A drawing with neither rectangles nor texts gives no path at all, so callers must be ready
    // for null.
    EXPECT_EQ(drawingToPath(SymbolDrawing()), nullptr);
}

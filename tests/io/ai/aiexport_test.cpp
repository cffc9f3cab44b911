// Illustrator export: the PostScript text line for line, sub-paths and
// their ends, mirroring, what is left out, and a re-import of the file.

#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "io/ai/aitranslator.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/rectshape.h"
#include "tests/io/exporttestkit.h"
#include "tests/model/layers/cutsettingtestkit.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The lines between the setup and the trailer.
QStringList pathSection(const QByteArray &text)
{
    // Both markers are looked up as whole lines, so a line that merely contains "LB" does not end
    // the section.
    const QStringList lines = QString::fromLatin1(text).split(QLatin1Char('\n'));
    const qsizetype from = lines.indexOf(QStringLiteral("0 J 0 j 1 w 10 M []0 d"));
    const qsizetype to = lines.indexOf(QStringLiteral("LB"));
    // A function that returns a value cannot use ASSERT, so a missing marker is recorded with the
    // full text and the function carries on.
    EXPECT_TRUE(from >= 0 && to > from) << text.constData();
    return lines.mid(from + 1, to - from - 1);
}

// Gives the first line with this prefix, or an empty string, which then fails the caller's
// comparison. The prefix should include the colon.
QString headerLine(const QByteArray &text, const char *start)
{
    for (const QString &line : QString::fromLatin1(text).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String(start)))
            return line;
    return QString();
}

class AiExportTest : public ShapeTest
{
protected:
    void SetUp() override
    {
        // The open document is state shared by the whole program, and the header takes its title
        // from it. Each test starts without one, and TearDown puts the earlier pointer back.
        savedDocument = appState().document;
        appState().document = nullptr;
    }
    void TearDown() override
    {
        appState().document = savedDocument;
        ShapeTest::TearDown();
    }
    static QByteArray write(QList<Shape *> shapes, bool *ok = nullptr)
    {
        // A new translator for each export, so nothing held in one can reach the next.
        AITranslator ai;
        return exportShapes(ai, shapes, ok);
    }
    ProjectDocument *savedDocument = nullptr;
};

} // namespace

TEST_F(AiExportTest, BlueSquareLineForLine)
{
    ScopedMirror mirror(false, false);
    ProjectDocument document;
    // The title carries the file name alone; the folders must not appear in the output.
    document.filePath = QStringLiteral("/home/someone/designs/panel.vtrn");
    appState().document = &document;
    CutSetting blue;
    // The stroke colour is written as CMYK: pure blue gives 1 1 0 0, with no black because one
    // channel is full.
    blue.paletteEntry->color = QColor(0, 0, 255);
    PathPtr square = squarePath(0, 0, 10);
    square->layer = &blue;

    bool ok = false;
    const QByteArray out = write({square.get()}, &ok);
    EXPECT_TRUE(ok);
    // A side of 10 mm is 10 * 72 / 25.4 = 28.346457 points. The plain bounding box rounds this up
    // to 29, while the fine one keeps four decimals. The closing side is written as a line back to
    // the start before "s". The version text is inserted at run time, so a new version does not
    // break the comparison.
    const QString expected = QStringLiteral(
        "%!PS-Adobe-3.0\n"
        "%%Creator: ") + appVersionText() + QStringLiteral("\n"
        "%%Title: panel.vtrn\n"
        "%%BoundingBox: 0 0 29 29\n"
        "%%HiResBoundingBox: 0 0 28.3465 28.3465\n"
        "%%DocumentProcessColors: Cyan Magenta Yellow Black\n"
        "%%DocumentSuppliedResources: procset Adobe_level2_AI5 1.2 0\n"
        "%%+ procset Adobe_typography_AI5 1.0 1\n"
        "%%+ procset Adobe_ColorImage_AI6 1.1 0\n"
        "%%+ procset Adobe_Illustrator_AI5 1.2 0\n"
        "%%+ procset Adobe_cshow 2.0 8\n"
        "%AI3_ColorUsage: Color\n"
        "%AI3_DocumentPreview: None\n"
        "%AI5_NumLayers: 1\n"
        "%AI5_FileFormat 2.0\n"
        "%%EndComments\n"
        "%%BeginProlog\n"
        "%%IncludeResource: procset Adobe_level2_AI5 1.2 0\n"
        "%%IncludeResource: procset Adobe_typography_AI5 1.0 1\n"
        "%%IncludeResource: procset Adobe_ColorImage_AI6 1.1 0\n"
        "%%IncludeResource: procset Adobe_Illustrator_AI5 1.2 0\n"
        "%%IncludeResource: procset Adobe_cshow 2.0 8\n"
        "%%EndProlog\n"
        "%%BeginSetup\n"
        "Adobe_level2_AI5 /initialize get exec\n"
        "Adobe_cshow /initialize get exec\n"
        "Adobe_Illustrator_AI5_vars Adobe_Illustrator_AI5 Adobe_typography_AI5 /initialize get exec\n"
        "Adobe_ColorImage_AI6 /initialize get exec\n"
        "Adobe_Illustrator_AI5 /initialize get exec\n"
        "%%EndSetup\n"
        "%AI5_BeginLayer\n"
        "1 1 1 1 0 0 0 0 0 0 Lb\n"
        "(Layer 1) Ln\n"
        "1 XR\n"
        "0 A\n"
        "0 O\n"
        "0 J 0 j 1 w 10 M []0 d\n"
        "1 1 0 0 K\n"
        "0 0 m\n"
        "28.346457 0 L\n"
        "28.346457 28.346457 L\n"
        "0 28.346457 L\n"
        "0 0 L\n"
        "s\n"
        "LB\n"
        "%AI5_EndLayer--\n"
        "%%PageTrailer\n"
        "gsave annotatepage grestore showpage\n"
        "%%Trailer\n"
        "Adobe_Illustrator_AI5 /terminate get exec\n"
        "Adobe_ColorImage_AI6 /terminate get exec\n"
        "Adobe_typography_AI5 /terminate get exec\n"
        "Adobe_cshow /terminate get exec\n"
        "Adobe_level2_AI5 /terminate get exec\n"
        "%%EOF\n");
    // One comparison over the whole text, so the order of the lines, their ends and the final line
    // break all count.
    EXPECT_EQ(QString::fromLatin1(out), expected);
    // The setting is a local that the path merely points to, so the link is cut before the two are
    // destroyed.
    square->layer = nullptr;
}

TEST_F(AiExportTest, SubPathsEndClosedOrOpen)
{
    ScopedMirror mirror(false, false);
    PathPtr twoContours = squarePath(0, 0, 10);
    // The second contour joins the same shape, 20 mm to the right, which is 56.692915 points. It
    // must start with its own "m" and end with its own "s".
    twoContours->appendPath(*squarePath(20, 0, 10));
    PathPtr open = polyPath({{0, 0}, {10, 0}, {10, 10}}, false);
    PathPtr curve = std::make_unique<PathShape>();
    appendCubic(*curve, {0, 0}, {10, 0}, {10, 10}, {0, 10});
    // The shift is in the transform, not in the vertices. The handles must move too: (10, 0)
    // becomes (10, 10), written as 28.346457 28.346457.
    curve->setTransform(Matrix2::fromTranslation(Point2(0, 10)));
    // These paths have no layer, so no colour line comes before the first "m".
    const struct {
        PathShape *path;
        QStringList lines;
    } cases[] = {
        {twoContours.get(),
         {"0 0 m", "28.346457 0 L", "28.346457 28.346457 L", "0 28.346457 L", "0 0 L", "s", "56.692915 0 m",
          "85.039372 0 L", "85.039372 28.346457 L", "56.692915 28.346457 L", "56.692915 0 L", "s"}},
        {open.get(), {"0 0 m", "28.346457 0 L", "28.346457 28.346457 L", "S"}},
        // The outgoing handle, the incoming one, the end, all placed.
        {curve.get(), {"0 28.346457 m", "28.346457 28.346457 28.346457 56.692915 0 56.692915 C", "S"}},
    };
    // Joining the lines with a bar makes a missing, extra or misplaced line visible in a single
    // message.
    for (const auto &c : cases)
        EXPECT_EQ(pathSection(write({c.path})).join(QLatin1Char('|')).toStdString(),
                  c.lines.join(QLatin1Char('|')).toStdString());
}

TEST_F(AiExportTest, MirroredYIsNegated)
{
    ScopedMirror mirror(false, true);
    PathPtr square = squarePath(0, 0, 10);
    const QByteArray out = write({square.get()});
    // Mirroring swaps the ends of the box, so the lower edge is now -28.3465 and is still listed
    // first. Rounding goes outwards, to -29 rather than -28.
    EXPECT_EQ(headerLine(out, "%%BoundingBox:"), QStringLiteral("%%BoundingBox: 0 -29 29 0"));
    EXPECT_EQ(headerLine(out, "%%HiResBoundingBox:"), QStringLiteral("%%HiResBoundingBox: 0 -28.3465 28.3465 0"));
    EXPECT_EQ(pathSection(out), QStringList({"0 0 m", "28.346457 0 L", "28.346457 -28.346457 L", "0 -28.346457 L",
                                             "0 0 L", "s"}));
}

TEST_F(AiExportTest, WhatIsLeftOut)
{
    ScopedMirror mirror(false, false);
    // Starts as true, so the check below proves that the export itself reported the failure.
    bool ok = true;
    EXPECT_TRUE(write({}, &ok).isEmpty());
    EXPECT_FALSE(ok);

    // A picture counts in the box but writes nothing; so does an empty path.
    BitmapShape picture;
    QImage image(20, 20, QImage::Format_Grayscale8);
    image.fill(0);
    // 1000 dots per metre makes the 20 pixels 20 mm wide.
    image.setDotsPerMeterX(1000);
    image.setDotsPerMeterY(1000);
    ASSERT_TRUE(picture.setImage(image, false, false, false));
    picture.setTransform(Matrix2::fromTranslation(Point2(50, 50)));
    PathShape empty;
    PathPtr square = squarePath(0, 0, 10);
    const QByteArray out = write({square.get(), &picture, &empty});
    // The square's lines must be the same with and without the two other shapes.
    EXPECT_EQ(pathSection(out), pathSection(write({square.get()})));
    // The picture is centred on (50, 50) and reaches 60 mm, which is 170.08 points, rounded up to
    // 171. The square alone would give 29.
    EXPECT_EQ(headerLine(out, "%%BoundingBox:"), QStringLiteral("%%BoundingBox: 0 0 171 171"));
}

TEST_F(AiExportTest, GroupWritesEachOutlineWithItsColour)
{
    ScopedMirror mirror(false, false);
    CutSetting red, grey;
    red.paletteEntry->color = QColor(255, 0, 0);
    grey.paletteEntry->color = QColor(128, 128, 128);
    auto group = std::make_unique<GroupShape>();
    auto *rect = new RectShape;
    rect->halfWidth = 5;
    rect->halfHeight = 2;
    rect->layer = &red;
    // The sizes are set directly on the fields, so the shape has to be told that its geometry
    // changed.
    rect->invalidate();
    auto *ellipse = new EllipseShape;
    ellipse->radiusX = 4;
    ellipse->radiusY = 3;
    ellipse->layer = &grey;
    ellipse->invalidate();
    group->addChild(rect, true);
    group->addChild(ellipse, true);
    const QStringList lines = pathSection(write({group.get()}));
    QStringList colours;
    for (const QString &line : lines)
        if (line.endsWith(QLatin1String(" K")))
            colours.append(line);
    // The colours follow the order of the children. Grey is written as black alone: 1 - 128 / 255
    // = 0.49803922.
    EXPECT_EQ(colours, QStringList({"0 1 1 0 K", "0 0 0 0.49803922 K"}));
    EXPECT_EQ(lines.count(QStringLiteral("s")), 2);
    // An outline's colour has to come before its points, so the section opens with one.
    EXPECT_TRUE(lines.first().endsWith(QLatin1String(" K")));
    // Both settings are locals of this test; the shapes must not keep pointing to them.
    rect->layer = nullptr;
    ellipse->layer = nullptr;
}

TEST_F(AiExportTest, ExportedFileImportsToTheSameOutlinesAndColours)
{
    ScopedLayerLists lists;
    ScopedMirror mirror(false, false);
    // The settings come from the shared layer lists, because the importer has to find layers there
    // that match the colours in the file.
    CutSetting *blue = defaultCutSettingForLayer(1, false);
    CutSetting *red = defaultCutSettingForLayer(2, false);
    // Palette entries outlive this test, so their colours are kept here and put back at the end.
    const QColor blueColour = blue->paletteEntry->color;
    blue->paletteEntry->color = QColor(0, 0, 255);
    const QColor redColour = red->paletteEntry->color;
    red->paletteEntry->color = QColor(255, 0, 0);

    PathPtr square = squarePath(0, 0, 10);
    square->layer = blue;
    PathPtr curve = std::make_unique<PathShape>();
    appendCubic(*curve, {20, 0}, {30, 0}, {30, 10}, {20, 10});
    curve->layer = red;
    const QByteArray bytes = write({square.get(), curve.get()});

    AITranslator in;
    std::unique_ptr<Shape> back(in.importFile(bytes.constData(), bytes.size()));
    ASSERT_NE(back, nullptr) << bytes.constData();
    QList<Shape *> leaves;
    // The imported outlines may sit inside groups, so the tree is flattened before counting.
    collectLeaves(back.get(), leaves);
    ASSERT_EQ(leaves.size(), 2);
    const QList<PathShape *> given{square.get(), curve.get()};
    for (int i = 0; i < 2; ++i) {
        const Rect2 a = given[i]->bounds();
        const Rect2 b = leaves[i]->bounds();
        // Millimetres became points with limited decimals and then millimetres again, so the
        // bounds agree within a tolerance and not exactly.
        EXPECT_NEAR(b.x, a.x, 0.01) << i;
        EXPECT_NEAR(b.y, a.y, 0.01) << i;
        EXPECT_NEAR(b.width, a.width, 0.01) << i;
        EXPECT_NEAR(b.height, a.height, 0.01) << i;
        // The next line reads through this pointer, so a missing layer must end the test here.
        ASSERT_NE(leaves[i]->layer, nullptr);
        EXPECT_EQ(leaves[i]->layer->paletteEntry->color, given[i]->layer->paletteEntry->color) << i;
        // The file holds the square's closing side as a line and then "s". A second closing line
        // on import would show up as one primitive too many.
        EXPECT_EQ(leaves[i]->toPath()->prims.size(), given[i]->prims.size()) << i;
    }
    square->layer = nullptr;
    curve->layer = nullptr;
    // The imported shapes point to layers in the scoped lists, so they go before the colours are
    // restored and the lists are left.
    back.reset();
    blue->paletteEntry->color = blueColour;
    red->paletteEntry->color = redColour;
}

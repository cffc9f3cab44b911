// The Illustrator/PDF entry: sniffing the bytes, PDFs drawn by Debian tools,
// choosing the page, embedded Illustrator data and the art box.

#include "model/shapes/bitmapshape.h"
#include "tests/io/ai/aitestsupport.h"

#include <gtest/gtest.h>

namespace {

// Feeds whole files, from fixtures or built in place, through import() and checks the shapes,
// colours, page questions and alerts that come back. Each import() call makes a new translator and
// drops the earlier result, so shapes must be examined before the next call. The colour helpers
// read the translator's colour map, while the tree helpers walk the returned group. Files give
// points and shapes hold millimetres: kPt is 25.4 / 72, so 72 pt come out as 25.4 mm.
constexpr float kPt = 0.35277778f;

class AiImportTest : public AiTest
{
protected:
    // The world bounds of the path entered under the colour.
    Rect2 boundsOf(QRgb colour)
    {
        // Measures the first shape of the matching group and no other, so a colour shared by
        // several paths gives the box of just one.
        for (const ImportColorGroup &g : ai->colorMap.groups) {
            if (qRgb(g.red, g.green, g.blue) == colour && !g.shapes.isEmpty())
                return g.shapes[0]->bounds();
        }
        return Rect2(-1, -1, -1, -1);
    }
    static int count(Shape *root, ShapeType type)
    {
        int n = 0;
        // An explicit stack replaces recursion. The root is tested like the rest, and groups are
        // opened at any depth, so an image inside a nested group is counted.
        QList<Shape *> pending{root};
        while (!pending.isEmpty()) {
            Shape *s = pending.takeLast();
            n += s->type() == type;
            if (s->type() == ShapeType::Group)
                for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = GroupShape::nextSibling(c))
                    pending.append(c);
        }
        return n;
    }
};

TEST_F(AiImportTest, CairoDrawingImportsInMillimetresWithItsColours)
{
    GroupShape *g = import(readFixture("cairo_shapes.pdf"));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(alerts.isEmpty());
    // Two rectangles, the circle, the curve and the square of the
    // transparency group (a form: its own group), and the image.
    EXPECT_EQ(paths(g).size(), 5);
    EXPECT_EQ(count(g, ShapeType::Bitmap), 1);
    EXPECT_EQ(colours(), (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 128, 0), qRgb(0, 0, 0),
                                      qRgb(255, 0, 255)}));
    const Rect2 red = boundsOf(qRgb(255, 0, 0));
    EXPECT_NEAR(red.x, 36 * kPt, 1e-3);
    EXPECT_NEAR(red.y, 36 * kPt, 1e-3);
    EXPECT_NEAR(red.width, 72 * kPt, 1e-3);
    EXPECT_NEAR(red.height, 36 * kPt, 1e-3);
    const Rect2 circle = boundsOf(qRgb(0, 128, 0));
    EXPECT_NEAR(circle.width, 72 * kPt, 0.05);
    EXPECT_NEAR(circle.x + circle.width / 2, 324 * kPt, 0.05);
    // The image's 40 x 20 pt sit at (400, 380) pt.
    QList<Shape *> pending{g};
    // This loop checks nothing if it meets no bitmap; the count of one above is what makes sure
    // its checks run.
    while (!pending.isEmpty()) {
        Shape *s = pending.takeLast();
        if (s->type() == ShapeType::Bitmap) {
            const Rect2 b = s->bounds();
            EXPECT_NEAR(b.x, 400 * kPt, 0.05);
            EXPECT_NEAR(b.y, 380 * kPt, 0.05);
            EXPECT_NEAR(b.width, 40 * kPt, 0.05);
            EXPECT_NEAR(b.height, 20 * kPt, 0.05);
        }
        if (s->type() == ShapeType::Group)
            for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = GroupShape::nextSibling(c))
                pending.append(c);
    }
}

TEST_F(AiImportTest, GhostscriptAndInkscapePdfsImport)
{
    GroupShape *g = import(readFixture("gs_drawing.pdf"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(paths(g).size(), 3);
    EXPECT_EQ(colours(), (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 128, 0)}));
    Rect2 red = boundsOf(qRgb(255, 0, 0));
    EXPECT_NEAR(red.x, 10 * kPt, 0.02);
    EXPECT_NEAR(red.width, 72 * kPt, 0.02);

    g = import(readFixture("inkscape_drawing.pdf"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(paths(g).size(), 3);
    EXPECT_EQ(colours(), (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)}));
    // Drawn 20 mm square at (10, 10) from the top of a 100 mm page.
    red = boundsOf(qRgb(255, 0, 0));
    EXPECT_NEAR(red.x, 10, 0.01);
    // Shape y runs upwards: 100 - 10 - 20 = 70 for the lower edge.
    EXPECT_NEAR(red.y, 70, 0.01);
    EXPECT_NEAR(red.width, 20, 0.01);
    EXPECT_NEAR(red.height, 20, 0.01);
    const Rect2 circle = boundsOf(qRgb(0, 0, 255));
    EXPECT_NEAR(circle.width, 30, 0.05);
}

TEST_F(AiImportTest, QpdfVariantsGiveTheSameShapes)
{
    // Copies the vertices out, because the next import deletes the paths they belong to.
    auto outline = [this](const char *name) {
        QList<QList<Vert>> out;
        for (PathShape *p : paths(import(readFixture(QString::fromLatin1(name)))))
            out.append(p->verts.data());
        return out;
    };
    const auto plain = outline("cairo_outlines.pdf");
    ASSERT_EQ(plain.size(), 4);
    EXPECT_EQ(outline("cairo_outlines_objstm.pdf"), plain);
    EXPECT_EQ(outline("cairo_outlines_uncompressed.pdf"), plain);
}

TEST_F(AiImportTest, SeveralPagesAskThroughTheHookAndControlTakesTheNext)
{
    const QByteArray file = readFixture("cairo_pages.pdf");
    pageAnswer = 2;
    GroupShape *g = import(file);
    ASSERT_EQ(questions.size(), 1);
    // The hook records title, label, range and preset value joined by bars, so this one string
    // checks all four.
    EXPECT_EQ(questions[0], QStringLiteral("Enter page number|Page Number (1 to 3)|1-3|1"));
    // Page n of this fixture draws n paths, so the path count tells which page was read.
    EXPECT_EQ(paths(g).size(), 2);
    EXPECT_EQ(AITranslator::lastPdfPage, 2);

    pageAnswer = 0; // cancelled
    EXPECT_EQ(import(file), nullptr);

    questions.clear();
    controlHeld = true;
    AITranslator::lastPdfPage = 0;
    // lastPdfPage is static and outlives the translator that import() replaces. From 0 the pages
    // taken are 1, 2 and 3, and the fourth import stays on the last page.
    for (int expected : {1, 2, 3, 3})
        EXPECT_EQ(paths(import(file)).size(), expected);
    EXPECT_TRUE(questions.isEmpty());

    // One page: no question.
    controlHeld = false;
    import(readFixture("cairo_outlines.pdf"));
    EXPECT_TRUE(questions.isEmpty());

    // Without a page question installed the first page is taken.
    setTranslatorPageQuestionHook({});
    EXPECT_EQ(paths(import(file)).size(), 1);
}

TEST_F(AiImportTest, PageTreesNumberDepthFirstAndNeverLoop)
{
    // /Kids [A B]: A holds two pages, B one; page index 2 is B's.
    const QByteArray page = "<< /Type /Page /Contents 9 0 R >>";
    // Objects are numbered by position from 1: A is 3 with pages 5 and 6, B is 4 with page 7.
    // Pages 5 and 6 draw stream 9, page 7 draws stream 8.
    QByteArray file = makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                               "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>",
                               "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 2 >>",
                               "<< /Type /Pages /Kids [7 0 R] /Count 1 >>", page, page,
                               "<< /Type /Page /Contents 8 0 R >>", streamBody("", "0 0 m 72 0 l 72 72 l S"),
                               streamBody("", "0 0 m 5 5 l S")});
    pageAnswer = 3;
    GroupShape *g = import(file);
    ASSERT_EQ(paths(g).size(), 1);
    // Stream 8 has two line segments and stream 9 one, so two prove that page 7 was taken.
    EXPECT_EQ(paths(g)[0]->prims.size(), 2);

    // A tree that lists itself: no page, no hang.
    file = makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R 2 0 R] /Count 1 >>"});
    EXPECT_EQ(import(file), nullptr);
    // A count given by reference imports nothing.
    file = makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 3 0 R >>", "1",
                    "<< /Type /Page /Contents 5 0 R >>", streamBody("", "0 0 m 5 5 l S")});
    EXPECT_EQ(import(file), nullptr);
}

TEST_F(AiImportTest, ContentArraysJoinTheirStreamsAndEmptyPagesGiveNothing)
{
    // The first stream ends with the operands 10 0 and the second opens with their operator l, so
    // the path is whole only if the two are read as one.
    QByteArray file = makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                               "<< /Type /Page /Contents [4 0 R 5 0 R] >>", streamBody("", "0 0 m 10 0"),
                               streamBody("", " l 10 10 l S")});
    ASSERT_EQ(paths(import(file)).size(), 1);
    // An array whose streams draw nothing is no import.
    file.replace("0 0 m 10 0", "0 0 m 10 5").replace(" l 10 10 l S", " n         ");
    EXPECT_EQ(import(file), nullptr);
    // A missing stream in the array.
    file = makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                    "<< /Type /Page /Contents [4 0 R 9 0 R] >>", streamBody("", "0 0 m 10 0 l S")});
    // Object 9 does not exist here. Object 4 could draw a line by itself, yet the import gives
    // nothing rather than part of the page.
    EXPECT_EQ(import(file), nullptr);
}

TEST_F(AiImportTest, ArtBoxSetsTheOrigin)
{
    // Whole and real numbers must read alike: 612 pt is 215.9 mm and 792 pt is 279.4 mm.
    for (const char *box : {"/ArtBox [0 0 612 792]", "/ArtBox [0.0 0.0 612.0 792.0]"}) {
        import(onePagePdf("0 0 m 72 0 l S", box));
        EXPECT_NEAR(ai->artBox.width, 215.9, 1e-3) << box;
        EXPECT_NEAR(ai->artBox.height, 279.4, 1e-3) << box;
    }
    // Art in an offset box lands at the origin, mirrored or not.
    for (bool mirror : {false, true}) {
        prefs.mirrorX = mirror;
        appState().workspace.activeSize = Point2(300, 200);
        GroupShape *g = import(onePagePdf("72 72 m 144 72 l 144 144 l S", "/ArtBox [72 72 144 144]"));
        ASSERT_NE(g, nullptr);
        const Rect2 b = paths(g)[0]->bounds();
        EXPECT_NEAR(b.x, 0, 1e-3) << mirror;
        EXPECT_NEAR(b.y, 0, 1e-3) << mirror;
        EXPECT_NEAR(b.width, 25.4, 1e-3) << mirror;
    }
    // Fewer than four numbers: no art box.
    prefs.mirrorX = false;
    import(onePagePdf("0 0 m 72 0 l S", "/ArtBox [0 0 612]"));
    EXPECT_EQ(ai->artBox.width, 0.0f);
}

TEST_F(AiImportTest, EmbeddedIllustratorDataWinsOverThePage)
{
    const QByteArray privateAi("%!PS-Adobe-3.0\n%AI5_FileFormat 12\n%%EndComments\n"
                               "0 0 1 RG\n0 0 m\n72 0 L\n72 72 L\nS\n");
    // The chain runs from page 3 through PieceInfo to 5, Private 6 and the data streams 8 and 9.
    // The cut at byte 40 falls inside %%EndComments, so the halves must be joined before they are
    // parsed.
    const QByteArray file = makePdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 >>",
         "<< /Type /Page /Contents 4 0 R /PieceInfo << /Illustrator 5 0 R >> >>",
         streamBody("", "1 0 0 RG 0 0 m 10 10 l S 0 0 m 20 20 l S"),
         "<< /Private 6 0 R >>", "<< /AIPrivateData1 8 0 R /AIPrivateData2 9 0 R >>",
         "<< /Type /Page /Contents 4 0 R >>", streamBody("", privateAi.left(40)),
         streamBody("", privateAi.mid(40))});
    GroupShape *g = import(file);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(questions.isEmpty());
    // The page's own stream strokes two paths and the embedded data one, so the count tells which
    // was read.
    ASSERT_EQ(paths(g).size(), 1);
    EXPECT_NEAR(paths(g)[0]->bounds().width, 25.4, 1e-3);
}

TEST_F(AiImportTest, BytesDecideWhatIsReadAndOtherFilesAreRefused)
{
    // The length is given because the bytes hold zeros, at which a plain C string would end.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    EXPECT_EQ(import(png), nullptr);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Unsupported file type"));
    EXPECT_EQ(alerts[0].text, QStringLiteral("This file does not appear to be an Adobe Illustrator file"));

    alerts.clear();
    for (const QByteArray &text : {QByteArray("%just a comment\nmore\n"), QByteArray("%!"), QByteArray("")}) {
        EXPECT_EQ(import(text), nullptr);
    }
    EXPECT_TRUE(alerts.isEmpty());

    // Truncated PDFs: nothing, no message, no crash.
    const QByteArray whole = readFixture("cairo_shapes.pdf");
    // Every 37th length is tried, from 0 up, all on the one translator left by the last import, so
    // state left by a cut file also meets the next. The caller owns what importFile returns, and
    // deleting null is harmless.
    for (qsizetype n = 0; n < whole.size(); n += 37)
        delete ai->importFile(whole.constData(), n);
    EXPECT_TRUE(alerts.isEmpty());
}

} // namespace

// DXF text: TEXT and ATTRIB placement, justification and font codes, MTEXT
// codes, attachment and raw strings from the OBJECTS section, and the texts
// of a drawing written by ezdxf against ezdxf's own values.

#include "tests/io/dxf/dxftestsupport.h"

#include "model/shapes/fontregistry.h"
#include "model/shapes/textmetrics.h"
#include "model/shapes/textshape.h"

#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <numbers>

namespace {

using P = std::pair<int, QByteArray>;

DxfPairs text(const QByteArray &string, double x, double y, double h, DxfPairs extra = {},
              const QByteArray &kind = "TEXT")
{
    return DxfPairs{{0, kind}, {8, "0"}, {10, QByteArray::number(x)}, {20, QByteArray::number(y)},
                    {40, QByteArray::number(h)}, {1, string}}
           + extra;
}

DxfPairs mtext(const QByteArray &string, double x, double y, int attachment = 1,
               DxfPairs extra = {})
{
    return DxfPairs{{0, "MTEXT"}, {8, "0"}, {10, QByteArray::number(x)},
                    {20, QByteArray::number(y)}, {40, "2.5"}, {41, "50"},
                    {71, QByteArray::number(attachment)}, {72, "5"}, {1, string}}
           + extra;
}

class DxfTextTest : public DxfTest
{
protected:
    void SetUp() override
    {
        DxfTest::SetUp();
        savedFonts = fontRegistry().systemFonts;
        savedFontList = fontRegistry().fonts;
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        if (id >= 0)
            family = QFontDatabase::applicationFontFamilies(id).value(0);
        if (family.isEmpty())
            GTEST_SKIP() << "the DejaVu Sans font (fonts-dejavu-core) is missing";
        if (!fontRegistry().contains(family)) {
            FontEntry e;
            e.family = e.displayName = family;
            e.font = QFont(family);
            fontRegistry().addFont(e);
        }
        prefs.defaultFontName = family;
    }
    void TearDown() override
    {
        fontRegistry().systemFonts = savedFonts;
        fontRegistry().fonts = savedFontList;
        DxfTest::TearDown();
    }
    TextShape *only(const DxfPairs &entities, const DxfPairs &tables = {})
    {
        if (!import(dxfDrawing(entities, tables)) || group()->childCount() != 1)
            return nullptr;
        return child(0)->type() == ShapeType::Text ? static_cast<TextShape *>(child(0)) : nullptr;
    }
    float capHeightAt100() const
    {
        FontEntry e = fontRegistry().findFont(family);
        e.setPixelSize(100);
        return float(TextMetrics(e).capHeight());
    }

    QString family;
    QMap<QString, FontEntry> savedFonts;
    QList<FontEntry> savedFontList;
};

TEST_F(DxfTextTest, TextPlacementAndSize)
{
    TextShape *t = only(text("Hello", 10, 20, 2.5));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, QStringLiteral("Hello"));
    EXPECT_FLOAT_EQ(t->transform.e, 10);
    EXPECT_FLOAT_EQ(t->transform.f, 20);
    EXPECT_NEAR(t->height, 2.5f * 100 / capHeightAt100(), 1e-4);
    EXPECT_EQ(t->alignV, 2);
    EXPECT_EQ(t->alignH, 0);
    EXPECT_EQ(t->weld, 0);
    EXPECT_EQ(t->font.family, family);

    struct Case
    {
        const char *name;
        DxfPairs extra;
        int alignH, alignV;
        Point2 anchor;
    } cases[] = {
        {"centre, middle at the alignment point", {{72, "1"}, {73, "2"}, {11, "30"}, {21, "40"}},
         1, 1, {30, 40}},
        {"without an alignment point at the insertion", {{72, "1"}, {73, "2"}}, 1, 1, {10, 20}},
        {"middle (4) is centred", {{72, "4"}, {11, "30"}, {21, "40"}}, 1, 2, {30, 40}},
        {"aligned (3) is left", {{72, "3"}, {11, "30"}, {21, "40"}}, 0, 2, {30, 40}},
        {"fit (5) is left", {{72, "5"}, {11, "30"}, {21, "40"}}, 0, 2, {30, 40}},
        {"top", {{73, "3"}, {11, "30"}, {21, "40"}}, 0, 0, {30, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        t = only(text("Hi", 10, 20, 2.5, c.extra));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->alignH, c.alignH);
        EXPECT_EQ(t->alignV, c.alignV);
        // The vertical offsets move along y only.
        EXPECT_FLOAT_EQ(t->transform.e, c.anchor.x);
        if (c.alignV == 2) {
            EXPECT_FLOAT_EQ(t->transform.f, c.anchor.y);
        }
    }

    // The width factor does not scale with the unit; the angle turns.
    prefs.dxfUnits = 4;
    prefs.dxfAutoDetectUnits = false;
    t = only(text("Hi", 1, 1, 1, {{41, "0.5"}}));
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->transform.a, 0.5f);
    EXPECT_FLOAT_EQ(t->transform.e, 25.4f);
    t = only(text("Hi", 1, 1, 1, {{50, "90"}}));
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(std::fabs(t->transform.b), 1, 1e-5);
    EXPECT_NEAR(t->transform.a, 0, 1e-5);
}

TEST_F(DxfTextTest, TextKeepsItsCodesButFonts)
{
    const DxfPairs tables{{0, "STYLE"}, {2, "Mine"}, {3, "DejaVuSans.TTF"}, {40, "0"}};
    TextShape *t = only(text("A\\H2;B\\Pc", 0, 0, 1, {{7, "mine"}}), tables);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, QStringLiteral("A\\H2;B\\Pc"));
    // The height code sets the height but stays.
    EXPECT_NEAR(t->height, 2 * 100 / capHeightAt100(), 1e-4);
    t = only(text("\\fDejaVu Sans|b1|i1;Bold", 0, 0, 1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, QStringLiteral("Bold"));
    EXPECT_TRUE(t->bold);
    EXPECT_TRUE(t->italic);
    // A colour code colours the text and stays in a TEXT's string.
    t = only(text("\\c255;Red", 0, 0, 1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, QStringLiteral("\\c255;Red"));
    const ImportColorGroup &g = dxf->colorMap.groups.first();
    EXPECT_EQ(QColor(g.red, g.green, g.blue), QColor(255, 0, 0));
    // ATTRIB keeps its first 72; a missing height makes nothing.
    t = only(text("Attr", 0, 0, 1, {{72, "2"}, {72, "1"}}, "ATTRIB"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->alignH, 2);
    t = only(text("Txt", 0, 0, 1, {{72, "2"}, {72, "1"}}));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->alignH, 1);
    EXPECT_EQ(import(dxfDrawing({{0, "TEXT"}, {10, "0"}, {20, "0"}, {1, "x"}})), nullptr);
}

TEST_F(DxfTextTest, MTextCodes)
{
    struct Case
    {
        const char *name;
        QByteArray string;
        QString text;
        bool bold;
    } cases[] = {
        {"group with a font code", "{\\fArial|b1|i0|c0|p34;Hello} World", "Hello World", true},
        {"paragraphs", "One\\PTwo", "One\nTwo", false},
        {"underline and overline", "\\LWord\\l and \\Oover\\o", "Word and over", false},
        {"alignment, colour and spacing codes", "\\A1;\\C3;\\Q15;\\pxqc;Mid", "Mid", false},
        {"escapes and empty groups", "a\\\\b\\{c{}d{ }e", "a\\b{cd e", false},
        {"the outer code stays when a group has one", "\\fX;out {\\fDejaVu Sans|b1;in}",
         "\\fX;out in", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextShape *t = only(mtext(c.string, 0, 0));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text, c.text);
        EXPECT_EQ(bool(t->bold), c.bold);
    }
    // A colour code colours the shape and goes from the text.
    TextShape *t = only(mtext("\\c255;Red", 0, 0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, QStringLiteral("Red"));
    EXPECT_EQ(QColor(dxf->colorMap.groups.first().red, 0, 0), QColor(255, 0, 0));

    // Only a font code in a group: nothing, and no colour entry left.
    EXPECT_EQ(import(dxfDrawing(mtext("{\\fArial;}", 0, 0))), nullptr);
    EXPECT_TRUE(dxf->colorMap.shapeIndex.isEmpty());
    // Without 41, 71 and 72: no width limit and attachment top left, so the
    // top left corner of the text's bounds sits on the insertion point.
    DxfPairs bare = mtext("Bare", 30, 40, 7);
    for (const P &code : {P{41, "50"}, P{71, "7"}, P{72, "5"}})
        bare.removeAt(bare.indexOf(code));
    t = only(bare);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, QStringLiteral("Bare"));
    const Rect2 b = t->bounds();
    EXPECT_NEAR(b.x, 30, 0.01);
    EXPECT_NEAR(b.top(), 40, 0.01);
    // The height stays required.
    DxfPairs noHeight = mtext("x", 0, 0);
    noHeight.removeAt(noHeight.indexOf(P{40, "2.5"}));
    EXPECT_EQ(import(dxfDrawing(noHeight)), nullptr);
}

TEST_F(DxfTextTest, MTextAttachmentAndRawStrings)
{
    // Middle centre: the centre of the bounds on the insertion point.
    TextShape *t = only(mtext("Centred", 100, 50, 5));
    ASSERT_NE(t, nullptr);
    Rect2 b = t->bounds();
    EXPECT_NEAR(b.x + b.width / 2, 100, 0.01);
    EXPECT_NEAR(b.y + b.height / 2, 50, 0.01);
    // Attachment 12 counts as 1, top left.
    t = only(mtext("TopLeft", 100, 50, 12));
    ASSERT_NE(t, nullptr);
    b = t->bounds();
    EXPECT_NEAR(b.x, 100, 0.01);
    EXPECT_NEAR(b.y + b.height, 50, 0.01);

    // The dictionary's raw string replaces the text.
    QByteArray bytes = dxfDrawing(mtext("own", 0, 0, 1, {{102, "{ACAD_XDICTIONARY"}, {360, "A1"},
                                                          {102, "}"}}));
    bytes.prepend(dxfText({{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "A1"},
                           {3, "ACAD_MTEXT_2008_RT"}, {360, "B2"}, {0, "XRECORD"}, {5, "B2"},
                           {1, "raw words"}, {0, "ENDSEC"}}));
    import(bytes);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(child(0)->type(), ShapeType::Text);
    EXPECT_EQ(static_cast<TextShape *>(child(0))->text, QStringLiteral("raw words"));
}

TEST_F(DxfTextTest, IgnoreTextSkipsTextAndMTextOnly)
{
    prefs.dxfIgnoreText = true;
    EXPECT_EQ(import(dxfDrawing(text("a", 0, 0, 1) + mtext("b", 0, 0))), nullptr);
    ASSERT_NE(import(dxfDrawing(text("c", 0, 0, 1, {}, "ATTRIB"))), nullptr);
    EXPECT_EQ(group()->childCount(), 1);
}

TEST_F(DxfTextTest, EzdxfTextsSitWhereEzdxfPlacesThem)
{
    // texts.dxf: a right-aligned TEXT turned by 30 degrees, whose stale
    // insertion point must not count, and a two-line MTEXT attached at its
    // bottom right. Their capitals have flat tops and no descenders, so the
    // outline's extent on each line is the cap height that the DXF height
    // gives.
    const QJsonArray facts = QJsonDocument::fromJson(readDxfFixture("expected.json"))
                                 .object()["texts.dxf"]
                                 .toObject()["texts"]
                                 .toArray();
    ASSERT_EQ(facts.size(), 2);
    ASSERT_NE(import(readDxfFixture("texts.dxf")), nullptr);
    const QList<Shape *> shapes = children();
    ASSERT_EQ(shapes.size(), facts.size());
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        const QJsonObject e = facts.at(i).toObject();
        SCOPED_TRACE(e["type"].toString().toStdString());
        ASSERT_EQ(shapes.at(i)->type(), ShapeType::Text);
        auto *t = static_cast<TextShape *>(shapes.at(i));
        EXPECT_EQ(t->text, e["text"].toString());
        const double angle = e["rotation"].toDouble() * std::numbers::pi / 180;
        EXPECT_NEAR(std::atan2(t->transform.b, t->transform.a), angle, 1e-5);

        // The outline in the text's upright frame, with ezdxf's point at 0.
        const std::unique_ptr<Shape> world(Shape::toWorldPath(t, 0.0005f));
        ASSERT_NE(world, nullptr);
        const auto *path = static_cast<PathShape *>(world.get());
        const double px = e["point"][0].toDouble();
        const double py = e["point"][1].toDouble();
        QList<double> us, vs;
        for (const Vert &v : path->verts) {
            const Point2 w = path->transform.map(Point2(v.x, v.y));
            const double dx = w.x - px;
            const double dy = w.y - py;
            us.append(dx * std::cos(angle) + dy * std::sin(angle));
            vs.append(-dx * std::sin(angle) + dy * std::cos(angle));
        }
        ASSERT_FALSE(vs.isEmpty());
        std::sort(vs.begin(), vs.end());
        // Lines are told apart by the widest gap between heights.
        const int lines = int(e["text"].toString().count(QLatin1Char('\n'))) + 1;
        qsizetype split = vs.size();
        if (lines == 2) {
            split = 1;
            for (qsizetype k = 1; k < vs.size(); ++k)
                if (vs.at(k) - vs.at(k - 1) > vs.at(split) - vs.at(split - 1))
                    split = k;
        }
        // The metrics' whole-pixel cap height (73 for DejaVu Sans's 72.9 at
        // 100) and the flattening: 0.5 % of the height, for the anchor too.
        const double height = e["height"].toDouble();
        const double tol = 0.005 * height;
        EXPECT_NEAR(vs.at(split - 1) - vs.first(), height, tol);
        if (lines == 2) {
            EXPECT_NEAR(vs.last() - vs.at(split), height, tol);
        }

        // The anchor: a TEXT's right end on its baseline at the alignment
        // point; an MTEXT's corner of its attachment on the insertion point.
        int column = 0, row = 2;
        if (e["type"] == QLatin1String("TEXT")) {
            ASSERT_EQ(e["align"].toString(), QStringLiteral("RIGHT"));
            column = 2;
        } else {
            column = (e["attachment"].toInt() - 1) % 3;
            row = (e["attachment"].toInt() - 1) / 3;
        }
        const double left = *std::min_element(us.begin(), us.end());
        const double right = *std::max_element(us.begin(), us.end());
        const double u = column == 0 ? left : column == 1 ? (left + right) / 2 : right;
        const double v = row == 0 ? vs.last() : row == 1 ? (vs.first() + vs.last()) / 2 : vs.first();
        EXPECT_NEAR(u, 0, tol);
        EXPECT_NEAR(v, 0, tol);
    }
}

} // namespace

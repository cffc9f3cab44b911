// The content interpreter: the line driver, tokens and operands, the
// operator table, the point mapping, colours, path construction, painting,
// groups, layers and the skipped text.

#include "tests/io/ai/aitestsupport.h"

#include <gtest/gtest.h>

namespace {

// One point in millimetres, 25.4 / 72. Expected coordinates below are written as points times this
// factor.
constexpr float kPt = 0.35277778f;

class AiContentTest : public AiTest
{
protected:
    QList<PathShape *> drawn(const QByteArray &content)
    {
        return paths(run(content));
    }
    static QList<Prim> primsOf(const PathShape *p) { return p->prims; }
};

TEST_F(AiContentTest, PointsMapThroughTheMatrixIntoMillimetres)
{
    QList<PathShape *> p = drawn("72 144 m 100 100 l S");
    ASSERT_EQ(p.size(), 1);
    // 72 points make one inch, so 72 and 144 come out as 25.4 and 50.8 mm.
    EXPECT_NEAR(p[0]->verts[0].x, 25.4, 1e-4);
    EXPECT_NEAR(p[0]->verts[0].y, 50.8, 1e-4);

    prefs.mirrorX = true;
    p = drawn("72 144 m 100 100 l S");
    // Mirroring negates x after the scaling and leaves y as it was.
    EXPECT_NEAR(p[0]->verts[0].x, -25.4, 1e-4);
    EXPECT_NEAR(p[0]->verts[0].y, 50.8, 1e-4);
    // The cases below expect unmirrored x, so the preference has to go back before they run.
    prefs.mirrorX = false;

    // The later "cm" applies first.
    p = drawn("2 0 0 2 10 10 cm\n1 0 0 1 1 0 cm\n1 1 m 5 5 l S");
    // The point (1, 1) is first moved to (2, 1), then doubled and shifted by 10: 2 * 2 + 10 = 14
    // and 2 * 1 + 10 = 12. The opposite order would give 13 for x.
    EXPECT_NEAR(p[0]->verts[0].x, 14 * kPt, 1e-4);
    EXPECT_NEAR(p[0]->verts[0].y, 12 * kPt, 1e-4);
    // Surplus operands go from the front.
    p = drawn("9 9 2 0 0 2 10 10 cm 1 1 m 5 5 l S");
    // Eight operands are waiting and "cm" needs six, so the two nines are dropped: 1 * 2 + 10 =
    // 12. Taking the first six instead would give a different matrix.
    EXPECT_NEAR(p[0]->verts[0].x, 12 * kPt, 1e-4);
    // "Q" brings back the matrix saved by "q", and a "Q" with nothing saved leaves the matrix
    // alone. Both contents therefore draw from 1 point.
    for (const char *saved : {"q 2 0 0 2 0 0 cm Q 1 1 m 5 5 l S", "Q Q 1 1 m 5 5 l S"}) {
        p = drawn(saved);
        EXPECT_NEAR(p[0]->verts[0].x, kPt, 1e-5) << saved;
    }
}

TEST_F(AiContentTest, PaintingEntersEachPathUnderItsPaintColour)
{
    // "S" takes the stroke colour and "f" the fill colour. "B" takes the fill colour unless that
    // is white, when the stroke colour is used. Components are clamped to 0..1 and scaled to 255,
    // so "2 -1 0.5" becomes 255, 0, 128. For CMYK, 0.5 0.5 0.5 0 leaves half of each channel,
    // 127.5, rounded to 128. "sc" reads as many components as the current space has, and three
    // when no "cs" came before.
    const struct
    {
        const char *content;
        QRgb colour;
    } cases[] = {
        {"1 0 0 rg 0 0 1 RG 0 0 m 10 0 l 10 10 l S", qRgb(0, 0, 255)},
        {"1 0 0 rg 0 0 1 RG 0 0 m 10 0 l 10 10 l f", qRgb(255, 0, 0)},
        {"1 0 0 rg 0 0 1 RG 0 0 m 10 0 l 10 10 l B", qRgb(255, 0, 0)},
        {"1 1 1 rg 0 0 1 RG 0 0 m 10 0 l 10 10 l B", qRgb(0, 0, 255)},
        {"0.5 0.5 0.5 0 k 0 0 m 10 0 l 10 10 l f", qRgb(128, 128, 128)},
        {"0.5 0.5 0.5 0 K 0 0 m 10 0 l 10 10 l S", qRgb(128, 128, 128)},
        {"0 0 0 1 k 0 0 m 10 0 l 10 10 l f", qRgb(0, 0, 0)},
        {"0.2 g 0 0 m 10 0 l 10 10 l f", qRgb(51, 51, 51)},
        {"2 -1 0.5 rg 0 0 m 10 0 l 10 10 l f", qRgb(255, 0, 128)},
        {"/DeviceCMYK cs 0 1 1 0 sc 0 0 m 10 0 l 10 10 l f", qRgb(255, 0, 0)},
        {"0 1 0 sc 0 0 m 10 0 l 10 10 l f", qRgb(0, 255, 0)},
        {"/DeviceGray cs 0.5 sc 0 0 m 10 0 l 10 10 l f", qRgb(128, 128, 128)},
        {"0 1 0 Xa 0 0 m 10 0 l 10 10 l f", qRgb(0, 255, 0)},
        {"0 1 1 0 (Red) 1 0 Xx 0 0 m 10 0 l 10 10 l f", qRgb(255, 0, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        // "B" fills and strokes, yet it too must enter a single path, under a single colour.
        ASSERT_EQ(drawn(c.content).size(), 1);
        ASSERT_EQ(colours().size(), 1);
        EXPECT_EQ(colours()[0], c.colour);
    }
}

TEST_F(AiContentTest, PathsBuildVertexByVertexAndCloseWhenPainted)
{
    // Segments that go nowhere add nothing; an empty path is dropped.
    EXPECT_TRUE(drawn("0 0 m 0.001 0 l S").isEmpty());
    QList<PathShape *> p = drawn("0 0 m 10 0 l 10 0.001 l S");
    ASSERT_EQ(p.size(), 1);
    // The last point lies 0.001 points from the one before, so its segment is dropped and the
    // first remains.
    EXPECT_EQ(p[0]->prims.size(), 1);

    // Control points on the chord make a line.
    p = drawn("0 0 m 1 1 2 2 3 3 c S");
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0]->prims[0].type, Prim::Line);
    p = drawn("0 0 m 0 10 10 10 10 0 c S");
    EXPECT_EQ(p[0]->prims[0].type, Prim::Cubic);
    // A vertex holds the handle leaving it in c0 and the handle arriving in c1. The curve's first
    // control point (0, 10) thus sits on vertex 0 and its second, (10, 10), on vertex 1.
    EXPECT_NEAR(p[0]->verts[0].c0y, 10 * kPt, 1e-5);
    EXPECT_NEAR(p[0]->verts[1].c1x, 10 * kPt, 1e-5);
    p = drawn("0 0 m 10 10 20 0 v S");
    // "v" has no first control point of its own: the current point serves, so the outgoing handle
    // lies on the start vertex.
    EXPECT_EQ(p[0]->verts[0].c0x, p[0]->verts[0].x);
    p = drawn("0 0 m 10 10 20 0 y S");
    // "y" is the reverse case: the end point doubles as the second control point.
    EXPECT_EQ(p[0]->verts[1].c1x, p[0]->verts[1].x);

    p = drawn("0 0 10 10 re f");
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0]->verts.size(), 4);
    // A primitive lists its type and the two vertices it joins. The fourth side returns to vertex
    // 0, so the rectangle needs no fifth vertex.
    EXPECT_EQ(primsOf(p[0]), (QList<Prim>{{0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {0, 3, 0}}));

    p = drawn("0 0 m 10 0 l 10 10 l f");
    // Three vertices were drawn with two lines; "f" adds the closing line from vertex 2 to 0.
    EXPECT_EQ(primsOf(p[0]).last(), Prim(Prim::Line, 2, 0));
    p = drawn("0 0 m 10 0 l 10 10 l F");
    // "F" leaves the same outline open, with the two lines that were drawn.
    EXPECT_EQ(p[0]->prims.size(), 2);
    // Within "DXFAutoClose" of the start: the end snaps onto it.
    p = drawn("0 0 m 10 0 l 0 0.005 l f");
    // The end is 0.005 points, about 0.002 mm, from the start. Snapping removes the third vertex
    // and turns the second line into 1 to 0, so no tiny closing line is added.
    EXPECT_EQ(p[0]->verts.size(), 2);
    EXPECT_EQ(primsOf(p[0]), (QList<Prim>{{0, 0, 1}, {0, 1, 0}}));

    // Each subpath is a path; "h" closes the first, "f" the second.
    p = drawn("0 0 m 10 0 l 10 5 l h 20 0 m 30 0 l 30 5 l f");
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(primsOf(p[0]).last(), Prim(Prim::Line, 2, 0));
    EXPECT_EQ(primsOf(p[1]).last(), Prim(Prim::Line, 2, 0));

    // Clipping paths are discarded; segments with no path do nothing.
    EXPECT_TRUE(drawn("0 0 10 10 re W n").isEmpty());
    EXPECT_TRUE(drawn("10 10 l 0 0 1 1 2 2 c S").isEmpty());
}

TEST_F(AiContentTest, LinesTokensAndOperandsFollowTheTable)
{
    // One line or four: the same shape.
    const QList<PathShape *> one = drawn("0 0 m 10 0 l 10 10 l f");
    // Copied out before the next run, so the comparison does not rely on the first result still
    // being there.
    const QList<Vert> oneVerts = one[0]->verts;
    // LF, CR LF and a lone CR all end a line, and a path under construction carries over from one
    // line to the next.
    EXPECT_EQ(drawn("0 0 m\n10 0 l\r\n10 10 l\rf")[0]->verts.data(), oneVerts);

    // Text between "BT" and "ET" and content between "BX" and "EX" is skipped, across lines if
    // need be. Without the closing word, nothing after it is drawn. An operator short of operands,
    // such as "k" with three, costs the rest of its line, so the path behind it never appears.
    const struct
    {
        const char *content;
        int paths;
    } cases[] = {
        {"/OC /MC0 BDC\n0 0 m 5 5 l S", 1},
        {"0 0 m 5 5 l S EMC", 0},
        {"[3 2] 0 d 0 0 m 5 5 l S", 1},
        {"[5] 0 d\n0 0 m 5 5 l S", 1},
        {"BT /F1 12 Tf 100 700 Td (Hi) Tj ET 0 0 m 5 5 l S", 1},
        {"BT\n0 0 m 5 5 l S\nET 0 0 m 5 5 l S", 1},
        {"BT\n0 0 m 5 5 l S\n1 1 m 6 6 l S", 0},
        {"BX /Foo 1 2 3 EX 0 0 m 5 5 l S", 1},
        {"BX 0 0 m 5 5 l S", 0},
        {"2 3 4 k 0 0 m 5 5 l S", 0},
        {"1 2 ; 0 0 m 5 5 l S", 1},
        {"0 0 m 5 5 l 5 0 l false", 1},
        {"0 0 m 5 5 l null S", 0},
        {"(a\\)b) Tj 0 0 m 5 5 l S", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(drawn(c.content).size(), c.paths);
    }

    QList<QByteArray> tokens;
    tokenizeContentLine("(a\\)b) Tj /A/B 12/C << /D << /E 1 >> >>", tokens);
    // The escaped bracket does not end the string, and its backslash is gone from the token. A
    // slash starts a new token even without a space before it. A dictionary runs to the first
    // ">>", which leaves the outer one as a token of its own.
    EXPECT_EQ(tokens, (QList<QByteArray>{"(a)b)", "Tj", "/A", "/B", "12", "/C", "<< /D << /E 1 >>", ">>"}));

    // "k" with three operands leaves them; "[5]" pushes "5]".
    run("2 3 4 k");
    EXPECT_EQ(ai->operands, (QList<QByteArray>{"2", "3", "4"}));
    run("[5] 0");
    EXPECT_EQ(ai->operands, (QList<QByteArray>{"5]", "0"}));
}

TEST_F(AiContentTest, GroupsNestAndEmptyOnesVanish)
{
    GroupShape *root = run("u U");
    EXPECT_EQ(root->childCount(), 0);
    root = run("u 0 0 m 1 1 l S U");
    ASSERT_EQ(root->childCount(), 1);
    ASSERT_EQ(root->firstChild()->type(), ShapeType::Group);
    EXPECT_EQ(static_cast<GroupShape *>(root->firstChild())->childCount(), 1);
    // "*u" and "*U" nest just as "u" and "U" do, and the group stays open across line ends.
    root = run("*u\n0 0 m 1 1 l S\n1 1 m 2 0 l S\n*U");
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(static_cast<GroupShape *>(root->firstChild())->childCount(), 2);

    // More "U" than "u": the root stays; an empty root ends the line.
    root = run("U 0 0 m 1 1 l S");
    // The unmatched "U" stops its line, so the path written after it is not drawn either.
    EXPECT_EQ(root->childCount(), 0);
    PathShape *path = nullptr;
    Point2 point;
    int vertex = -1;
    EXPECT_FALSE(ai->interpretLine("U", path, point, vertex, nullptr));
    // With no current group there is nothing to attach a new one to, so "u" has to report failure.
    ai->currentGroup = nullptr;
    EXPECT_FALSE(ai->interpretLine("u", path, point, vertex, nullptr));

    // Nesting 100 000 deep stops at the group limit.
    root = run(QByteArray(100000 * 2, ' ').replace("  ", "u "));
    EXPECT_TRUE(ai->budget.exceeded());
    EXPECT_EQ(ai->budget.limit(), ImportLimit::GroupDepth);
}

TEST_F(AiContentTest, HiddenLayersAreLeftOutUnlessThePreferenceAsks)
{
    const QByteArray content("0 1 1 0 0 0 (L) Lb\n0 0 m 5 5 l S\nLB\n1 1 m 6 6 l S");
    // A zero in the first or the third operand of "Lb" hides the layer. The path after "LB" lies
    // outside it and is still drawn, hence one path here and two once the preference is set.
    EXPECT_EQ(drawn(content).size(), 1);
    EXPECT_EQ(drawn("1 1 1 0 0 0 (L) Lb\n0 0 m 5 5 l S\nLB").size(), 1);
    EXPECT_EQ(drawn("1 1 0 0 0 0 (L) Lb\n0 0 m 5 5 l S\nLB").size(), 0);
    prefs.importHiddenAILayers = true;
    EXPECT_EQ(drawn(content).size(), 2);
}

TEST_F(AiContentTest, ColourSpacesResolveThroughResourcesAndIccSignatures)
{
    import(onePagePdf("/CS0 cs 0.25 sc 0 0 m 72 0 l 72 72 l f\n/CS1 cs 1 0 0 0 sc 0 0 m 72 0 l 0 72 l f",
                      "/Resources << /ColorSpace << /CS0 [/ICCBased 5 0 R] /CS1 /DeviceCMYK >> >>",
                      {streamBody("/N 1", QByteArray(16, 'x') + "GRAY" + QByteArray(8, 'x'))}));
    ASSERT_NE(result, nullptr);
    // The profile's data holds "GRAY" at byte 16, where an ICC header names its colour space, so
    // "sc" reads one component: 0.25 * 255 = 63.75, rounded to 64. CS1 is plain DeviceCMYK, where
    // 1 0 0 0 removes red alone.
    EXPECT_EQ(colours(), (QList<QRgb>{qRgb(64, 64, 64), qRgb(0, 255, 255)}));
}

} // namespace

/*
 * Pins the XML a project document writes for its shapes, from single elements through lists to
 * clipboard and project output. The fixture makes its own document the current one and installs
 * the shape writer. From there element() writes one shape as it stands, while shapeList() first
 * runs prepareShapeWrite and then writes the document's whole list. Identifiers come from that
 * preparation, so tests that expect them go through shapeList() or a full save. Many expectations
 * compare whole text, which makes attribute order, number format and indentation part of what is
 * checked.
 */
#include "model/document/shapefilewriter.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/barcodetype.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/modelshape.h"
#include "model/shapes/polygonshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/starshape.h"
#include "model/shapes/textshape.h"
#include "tests/model/layers/cutsettingtestkit.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <QBuffer>
#include <QFont>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Holds the preferences and document that the global app state points at during a test. The
// document sits behind a unique_ptr so that TearDown can destroy it at a chosen moment, before the
// globals are put back, instead of with the other members.
class ShapeWriterTest : public LayerListsFixture
{
protected:
    // The base fixture goes first here and last in TearDown, so its state surrounds everything
    // this class sets up. The previous document is remembered before it is replaced.
    void SetUp() override
    {
        LayerListsFixture::SetUp();
        appState().prefs = &prefs;
        savedDocument = appState().document;
        appState().document = &doc;
        installShapeFileWriter();
    }
    void TearDown() override
    {
        owned.reset(); // while it is current: its bitmaps release through its cache
        appState().document = savedDocument;
        appState().prefs = nullptr;
        LayerListsFixture::TearDown();
    }

    // One element as the writer lays it out inside a project.
    std::string element(Shape *shape, int32_t format, bool share = true)
    {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&buf);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(4);
        doc.writeShape(shape, format, w, QStringLiteral("Shape"), share);
        std::string text = out.toStdString();
        if (!text.empty() && text.front() == '\n')
            text.erase(0, 1); // the line break before the first element
        return text;
    }

    // Unlike element(), this prepares the document first and keeps the leading line break, so
    // callers search or count in the text instead of comparing it from the start.
    std::string shapeList(int32_t format)
    {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&buf);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(4);
        doc.prepareShapeWrite();
        doc.writeShapeList(doc.shapes, format, w);
        return out.toStdString();
    }

    // Each call makes a new path with equal contents. The pooling tests depend on that: two
    // separate squares have the same digests and so share one vertex list and one primitive list.
    static PathShape *square()
    {
        return makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                        {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
    }

    AppPrefs prefs;
    std::unique_ptr<ProjectDocument> owned = std::make_unique<ProjectDocument>();
    // A plain alias for *owned, which must be declared before it because members are initialised
    // in declaration order. It dangles once TearDown has reset owned.
    ProjectDocument &doc = *owned;
    ProjectDocument *savedDocument = nullptr;
};

// Attribute names of every element of that name, in document order.
QList<QStringList> attributeNames(const std::string &text, const QString &name)
{
    QList<QStringList> all;
    // The text can hold several elements side by side, and XML allows only one root, so an outer
    // element is wrapped around it before parsing.
    QXmlStreamReader r(QByteArray::fromStdString("<r>" + text + "</r>"));
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name) {
            QStringList names;
            for (const QXmlStreamAttribute &a : r.attributes())
                names.append(a.name().toString());
            all.append(names);
        }
    }
    // The loop also ends on a parse error, so without this check malformed output would just look
    // like a shorter list.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return all;
}

int count(const std::string &text, const std::string &what)
{
    int n = 0;
    // Moves on by one character after each hit, so overlapping matches count too. A search for
    // "List>" finds opening and closing tags alike.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(ShapeWriterTest, PathsInBothFormats)
{
    PathShape *p = makePath({{0, 0}, {10, 5}}, {cubic(0, 1)});
    // The two formats leave out different handle values. Vertex 0 has c1x = 0, which format 0
    // writes and format 1 omits; vertex 1 has c1x = 1, which format 0 omits and format 1 writes.
    // Setting vertex 1 to exactly 1 is what brings out the difference.
    p->verts[0].c0x = 2.5f;
    p->verts[0].c0y = 0.0f;
    p->verts[1].c1x = 1.0f;
    p->verts[1].c1y = 5.0f;
    p->verts[1].flag = Vert::Smooth;
    p->layer = vectorLayer(3);
    p->startVertex = 1;
    p->direction = 2;
    doc.addShape(p, true);

    EXPECT_EQ(element(p, 0),
              "<Shape Type=\"Path\" CutIndex=\"3\" StartV=\"1\" Direction=\"2\">\n"
              "    <XForm>1 0 0 1 0 0</XForm>\n"
              "    <V vx=\"0\" vy=\"0\" c0x=\"2.5\" c1x=\"0\"/>\n"
              "    <V vx=\"10\" vy=\"5\" c0x=\"10\" c0y=\"5\" c1y=\"5\" sm=\"1\"/>\n"
              "    <P T=\"B\" p0=\"0\" p1=\"1\"/>\n"
              "</Shape>");
    // Without list sharing nothing is pooled, so no identifiers.
    EXPECT_EQ(element(p, 1),
              "<Shape Type=\"Path\" CutIndex=\"3\" StartV=\"1\" Direction=\"2\">\n"
              "    <XForm>1 0 0 1 0 0</XForm>\n"
              "    <VertList>V0 0c0x2.5V10 5c0x10c0y5c1x1c1y5S</VertList>\n"
              "    <PrimList>B0 1</PrimList>\n"
              "</Shape>");
    // Any other format: attributes and transform only.
    EXPECT_EQ(element(p, 2),
              "<Shape Type=\"Path\" CutIndex=\"3\" StartV=\"1\" Direction=\"2\">\n"
              "    <XForm>1 0 0 1 0 0</XForm>\n"
              "</Shape>");
}

TEST_F(ShapeWriterTest, ParametricShapes)
{
    auto *e = new EllipseShape;
    e->radiusX = 5.0f;
    e->radiusY = 2.5f;
    e->layer = vectorLayer(0);
    e->transform = Matrix2(1, 0, 0, 1, 20, 30);
    auto *r = new RectShape;
    r->halfWidth = 10.0f;
    r->halfHeight = 5.0f;
    r->cornerRadius = 1.5f;
    r->layer = vectorLayer(1);
    auto *poly = new PolygonShape;
    // The polygon and both stars get no layer, and their elements then have no CutIndex. The
    // ellipse is on layer 0 and does write CutIndex 0, so zero is not treated as unset.
    poly->radiusX = poly->radiusY = 4.0f;
    poly->sides = 7;
    auto *star = new StarShape;
    star->radiusX = 3.0f;
    star->radiusY = 3.0f;
    star->points = 6;
    star->bulge = 0.25f;
    star->ratio = 0.5f;
    auto *dual = new DualStarShape;
    dual->radiusX = 3.0f;
    dual->radiusY = 2.0f;
    dual->points = 4;
    dual->ratio = 0.4f;
    dual->ratio2 = 0.7f;
    for (Shape *s : {static_cast<Shape *>(e), static_cast<Shape *>(r), static_cast<Shape *>(poly),
                     static_cast<Shape *>(star), static_cast<Shape *>(dual)})
        doc.addShape(s, true);

    EXPECT_EQ(element(e, 1), "<Shape Type=\"Ellipse\" CutIndex=\"0\" Rx=\"5\" Ry=\"2.5\">\n"
                             "    <XForm>1 0 0 1 20 30</XForm>\n"
                             "</Shape>");
    // W and H are the full sizes.
    EXPECT_EQ(element(r, 1), "<Shape Type=\"Rect\" CutIndex=\"1\" W=\"20\" H=\"10\" Cr=\"1.5\">\n"
                             "    <XForm>1 0 0 1 0 0</XForm>\n"
                             "</Shape>");
    EXPECT_EQ(element(poly, 0), "<Shape Type=\"Polygon\" Rx=\"4\" Ry=\"4\" N=\"7\">\n"
                                "    <XForm>1 0 0 1 0 0</XForm>\n"
                                "</Shape>");
    EXPECT_EQ(element(star, 1), "<Shape Type=\"Star\" Rx=\"3\" Ry=\"3\" N=\"6\" Bu=\"0.25\" Ra=\"0.5\">\n"
                                "    <XForm>1 0 0 1 0 0</XForm>\n"
                                "</Shape>");
    // Floats get as many as nine significant digits, enough to read the same float back. 0.4f
    // therefore appears as 0.40000001 and 0.7f as 0.69999999, while values that are exact in
    // binary, such as 0.25, stay short.
    EXPECT_EQ(element(dual, 1),
              "<Shape Type=\"DualStar\" Rx=\"3\" Ry=\"2\" N=\"4\" Bu=\"0\" Ra=\"0.40000001\" Ra2=\"0.69999999\">\n"
              "    <XForm>1 0 0 1 0 0</XForm>\n"
              "</Shape>");
}

TEST_F(ShapeWriterTest, CommonAttributesInOrderAndLockedOnlyAtTopLevel)
{
    auto *group = new GroupShape;
    PathShape *inner = square();
    // The child is locked as well as the group, but only the group's element may show Locked,
    // since the child is written inside Children.
    inner->setLocked(true);
    inner->cutOrder = 4;
    // Stored as a fraction and written as a percentage: 0.5 becomes PowerScale 50.
    inner->powerScale = 0.5f;
    inner->layer = vectorLayer(31);
    group->addChild(inner, false);
    group->setLocked(true);
    group->flags.setState(ShapeFlags::PrimaryTabsManual);
    // Each tab is written as "x,y" followed by a space, including the last one, so the expected
    // text ends with a space before the closing tag.
    group->primaryTabs = {Point2(1, 2), Point2(3.5f, 4)};
    doc.addShape(group, true);

    const std::string text = element(group, 1);
    EXPECT_EQ(text, "<Shape Type=\"Group\" Locked=\"1\">\n"
                    "    <XForm>1 0 0 1 0 0</XForm>\n"
                    "    <Tabs>1,2 3.5,4 </Tabs>\n"
                    "    <Children>\n"
                    "        <Shape Type=\"Path\" CutIndex=\"31\" CutOrder=\"4\" PowerScale=\"50\">\n"
                    "            <XForm>1 0 0 1 0 0</XForm>\n"
                    "            <VertList>V0 0V10 0c0x10c1x10V10 10c0x10c0y10c1x10c1y10V0 10c0y10c1y10</VertList>\n"
                    "            <PrimList>LineClosed</PrimList>\n"
                    "        </Shape>\n"
                    "    </Children>\n"
                    "</Shape>");
}

TEST_F(ShapeWriterTest, SkipRules)
{
    auto *emptyText = new TextShape;
    auto *emptyGroup = new GroupShape;
    auto *emptyPath = new PathShape;
    auto *emptyArray = new ArrayShape;
    PathShape *kept = square();
    for (Shape *s : {static_cast<Shape *>(emptyText), static_cast<Shape *>(emptyGroup),
                     static_cast<Shape *>(emptyPath), static_cast<Shape *>(emptyArray),
                     static_cast<Shape *>(kept)})
        doc.addShape(s, true);

    // writeShape itself refuses an empty text or group, so even a direct write gives no output at
    // all.
    EXPECT_EQ(element(emptyText, 1), "");
    EXPECT_EQ(element(emptyGroup, 1), "");
    // Directly written, an empty path and an empty array are elements ...
    EXPECT_EQ(count(element(emptyPath, 1), "<Shape Type=\"Path\""), 1);
    EXPECT_EQ(count(element(emptyArray, 1), "<Shape Type=\"VirtualArray\""), 1);
    // ... in a list they are left out, but still counted.
    ProjectDocument::shapesWritten = 0;
    QList<int32_t> reported;
    // The shapes sit at positions 0 to 4: text, group, path, array, square. The list passes over
    // the path and the array without a report, leaving 0, 1 and 4. Text and group are reported
    // although writeShape then produces nothing for them.
    ProjectDocument::saveProgress = [&reported](int32_t n) { reported.append(n); };
    const std::string list = shapeList(1);
    // The callback is static and captures a local list by reference, so it must be cleared before
    // the test returns or a later save would write through a dead reference.
    ProjectDocument::saveProgress = nullptr;
    EXPECT_EQ(count(list, "<Shape "), 1);
    EXPECT_EQ(ProjectDocument::shapesWritten, 5);
    // The progress hears of every shape that was not left out by the list.
    EXPECT_EQ(reported, (QList<int32_t>{0, 1, 4}));
}

TEST_F(ShapeWriterTest, FormatOneWritesEachSharedListOnceInDigestOrder)
{
    doc.setListSharing(true);
    PathShape *a = square();
    PathShape *b = square();
    // The transform is not part of the vertex or primitive list, so the moved square still has the
    // same digests as the first. Its offset of 50 also gives the test a unique text by which to
    // find the second element.
    b->transform = Matrix2(1, 0, 0, 1, 50, 0);
    PathShape *c = makePath({{0, 0}, {5, 5}}, {line(0, 1)});
    doc.addShape(a, true);
    doc.addShape(b, true);
    doc.addShape(c, true);
    const std::string text = shapeList(1);

    // IDs are the positions of the digests in byte order.
    QList<QByteArray> vertKeys{listDigest(a->verts.data()), listDigest(c->verts.data())};
    std::sort(vertKeys.begin(), vertKeys.end());
    // Computed instead of written down, because whether the square gets 0 or 1 depends on how its
    // digest compares with that of the single line.
    const int squareVerts = vertKeys.indexOf(listDigest(a->verts.data()));
    QList<QByteArray> primKeys{listDigest(a->prims.data()), listDigest(c->prims.data())};
    std::sort(primKeys.begin(), primKeys.end());
    const int squarePrims = primKeys.indexOf(listDigest(a->prims.data()));

    const std::string ids = "VertID=\"" + std::to_string(squareVerts) + "\" PrimID=\"" +
                            std::to_string(squarePrims) + "\"";
    EXPECT_EQ(count(text, ids), 2) << text;
    // Three paths but only two different vertex lists, so one of the squares must go without.
    EXPECT_EQ(count(text, "<VertList>"), 2);
    EXPECT_EQ(count(text, "<PrimList>LineClosed</PrimList>"), 1);
    EXPECT_EQ(count(text, "<PrimList>LineOpen</PrimList>"), 1);
    // The second square names the lists the first one carried.
    const size_t second = text.find("<XForm>1 0 0 1 50 0</XForm>");
    ASSERT_NE(second, std::string::npos);
    // The first vertex list after the second square is also the last in the whole text, so exactly
    // one follows: that of the single line.
    EXPECT_EQ(text.find("<VertList>", second), text.rfind("<VertList>"));
    // Cuts out the rest of the second square's element, from its transform to its closing tag, and
    // checks that neither a VertList nor a PrimList is inside.
    EXPECT_EQ(count(text.substr(second, text.find("</Shape>", second) - second), "List>"), 0);

    // A fresh write starts with nothing written.
    EXPECT_EQ(count(shapeList(1), "<VertList>"), 2);
}

TEST_F(ShapeWriterTest, TextAttributesBackupPathAndLinks)
{
    doc.setListSharing(true);
    PathShape *followed = square();
    auto *t = new TextShape;
    t->font.font = QFont(QStringLiteral("DejaVu Sans"));
    t->font.font.setBold(true);
    t->setText(QStringLiteral("Hi & <you>"));
    t->height = 12.5f;
    t->layer = vectorLayer(2);
    t->useBackupPath = 1;
    t->backupPath.reset(square()); // the outline the layout would make
    t->backupPath->layer = vectorLayer(2);
    t->bend = 1; // switched on but never applied by a layout
    t->variableOffset = 3;
    t->squeezeText = 0;
    t->maxWidth = 40.0f;
    // The link is set on both sides, pointer and flag, as the writer reports both directions: the
    // text names the path as PathID 0 and the path names the text as UsedByID 1. The path comes
    // first in the list, so the text's number has to be known before its element is written.
    t->path = followed;
    t->flags.setState(ShapeFlags::UsesOther);
    followed->usedBy = t;
    followed->flags.setState(ShapeFlags::UsedByOther);
    doc.addShape(followed, true);
    doc.addShape(t, true);

    const std::string text = shapeList(1);
    const QList<QStringList> shapes = attributeNames(text, QStringLiteral("Shape"));
    ASSERT_EQ(shapes.size(), 2);
    // The followed path has no layer, hence no CutIndex, but it does get pool identifiers because
    // list sharing is on.
    EXPECT_EQ(shapes[0], (QStringList{"Type", "ShapeID", "UsedByID", "VertID", "PrimID"}));
    // No Bend attribute appears although bend is 1, since bendValid was not set.
    EXPECT_EQ(shapes[1], (QStringList{"Type", "CutIndex", "ShapeID", "PathID", "Font", "Str", "H", "LS",
                                      "LnS", "Ah", "Av", "Weld", "VariableOffset", "MaxWidth",
                                      "SqueezeText", "HasBackupPath"}));
    EXPECT_NE(text.find("<Shape Type=\"Path\" ShapeID=\"0\" UsedByID=\"1\""), std::string::npos);
    EXPECT_NE(text.find("ShapeID=\"1\" PathID=\"0\" Font=\"DejaVu Sans,12,-1,5,700,0,0,0,0,0\""
                        " Str=\"Hi &amp; &lt;you&gt;\" H=\"12.5\" LS=\"0\" LnS=\"0\" Ah=\"0\" Av=\"0\""
                        " Weld=\"1\" VariableOffset=\"3\" MaxWidth=\"40\" SqueezeText=\"0\""
                        " HasBackupPath=\"1\""),
              std::string::npos)
        << text;
    // The backup path comes before the text's own transform, without
    // identifiers even though its square equals the pooled one.
    const QList<QStringList> backup = attributeNames(text, QStringLiteral("BackupPath"));
    ASSERT_EQ(backup.size(), 1);
    EXPECT_EQ(backup[0], (QStringList{"Type", "CutIndex"}));
    const size_t textStart = text.find("<Shape Type=\"Text\"");
    const size_t backupAt = text.find("<BackupPath", textStart);
    // The search starts at the text element because the followed path before it has a transform
    // too. The first XForm found should be the one inside the backup path; if the text's own came
    // first, it would lie before BackupPath and the comparison would fail.
    EXPECT_LT(backupAt, text.find("<XForm>", textStart));
    EXPECT_NE(text.find("<PrimList>LineClosed</PrimList>", backupAt), std::string::npos);

    // A font that was missing at load keeps its text; flags only for SHX.
    t->missingFontName = QStringLiteral("Gone Font,10");
    // The SHX flag has the value 2, as the FontFlags text further down shows. 4 does not contain
    // that bit and is not written; 6 is 4 + 2 and is.
    t->missingFontFlags = 4;
    EXPECT_NE(element(t, 1).find("Font=\"Gone Font,10\" Str="), std::string::npos);
    t->missingFontFlags = 6;
    EXPECT_NE(element(t, 1).find("Font=\"Gone Font,10\" FontFlags=\"6\" Str="), std::string::npos);
    // An SHX font: flags first, then the registry key.
    t->missingFontName.clear();
    t->font.flags = FontEntry::Shx;
    t->font.family = QStringLiteral("romans");
    EXPECT_NE(element(t, 1).find("FontFlags=\"2\" Font=\"romans\" Str="), std::string::npos);

    // Both ends are cleared so that neither shape still points at the other when the document is
    // destroyed.
    t->path = nullptr;
    followed->usedBy = nullptr;
}

TEST_F(ShapeWriterTest, TextBendOnlyWhenTheLayoutAppliedIt)
{
    auto *t = new TextShape;
    t->setText(QStringLiteral("x"));
    t->useBackupPath = 1;
    t->backupPath.reset(square());
    t->bend = 1;
    t->bendPoint = Point2(50.0f, 12.25f);
    doc.addShape(t, true);
    doc.prepareShapeWrite();
    EXPECT_EQ(element(t, 1).find("Bend="), std::string::npos);
    // The only change between the two writes, so it alone decides whether Bend, BendPX and BendPY
    // appear. A bend that is merely requested leaves no trace in the file.
    t->bendValid = 1;
    EXPECT_NE(element(t, 1).find("Weld=\"1\" Bend=\"1\" BendPX=\"50\" BendPY=\"12.25\" HasBackupPath"),
              std::string::npos);
}

TEST_F(ShapeWriterTest, FontTextHasTenFields)
{
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(20);
    f.setItalic(true);
    f.setUnderline(true);
    f.setWeight(QFont::DemiBold);
    // A font has its size in points or in pixels, and the unused field is -1. Here 20 pixels gives
    // "-1,20", whereas the 12 point font of the text test gives "12,-1". Demi-bold is weight 600,
    // and the two ones after it are italic and underline.
    EXPECT_EQ(fontToString(f), "DejaVu Serif,-1,20,5,600,1,1,0,0,0");
}

TEST_F(ShapeWriterTest, BitmapDataOncePerImageInFormatOne)
{
    QImage img(4, 2, QImage::Format_Grayscale8);
    img.fill(128);
    auto *a = new BitmapShape;
    ASSERT_TRUE(a->setImage(img, false, false, true));
    a->shareSourceImage();
    a->sourceFile = QStringLiteral("/tmp/pic.png");
    a->layer = imageLayer(0);
    // The clone has the same source hash as the original, and this is what lets format 1 write the
    // picture once for both.
    auto *b = a->clone();
    doc.addShape(a, true);
    doc.addShape(b, true);
    ASSERT_FALSE(a->sourceHash.isEmpty());
    ASSERT_EQ(a->sourceHash, b->sourceHash);
    // Makes sure no encoded bytes exist yet, so that finding them after the write proves the write
    // produced them.
    ASSERT_FALSE(a->hasEncodedData);

    const std::string v1 = shapeList(1);
    const QList<QStringList> attrs = attributeNames(v1, QStringLiteral("Shape"));
    ASSERT_EQ(attrs.size(), 2);
    EXPECT_EQ(attrs[0], (QStringList{"Type", "CutIndex", "W", "H", "Gamma", "Contrast", "Brightness",
                                     "EnhanceAmount", "EnhanceRadius", "EnhanceDenoise", "File",
                                     "SourceHash", "Data"}));
    // The second bitmap ends with its hash number and has no Data; a reader has to take the
    // picture from the first element with the same SourceHash.
    EXPECT_EQ(attrs[1].last(), "SourceHash");
    EXPECT_EQ(count(v1, "SourceHash=\"0\""), 2);

    // Nothing was kept, so the picture went out as PNG and is kept now.
    ASSERT_TRUE(a->hasEncodedData);
    EXPECT_TRUE(a->encodedData.startsWith("\x89PNG"));
    QImage back;
    // Decoding the kept bytes shows they are a complete picture and not just something with a PNG
    // signature.
    ASSERT_TRUE(back.loadFromData(a->encodedData, "PNG"));
    EXPECT_EQ(back.size(), img.size());
    EXPECT_NE(v1.find("Data=\"" + a->encodedData.toBase64().toStdString() + "\""), std::string::npos);

    // Format 0, or the cache switched off: every bitmap carries its data.
    const std::string v0 = shapeList(0);
    EXPECT_EQ(count(v0, "SourceHash="), 0);
    EXPECT_EQ(count(v0, "Data="), 2);
    // The cache preference is read at write time: the same document in the same format goes back
    // to full data for each bitmap.
    prefs.useImageCache = false;
    const std::string off = shapeList(1);
    EXPECT_EQ(count(off, "SourceHash="), 0);
    EXPECT_EQ(count(off, "Data="), 2);
}

TEST_F(ShapeWriterTest, BitmapMaskAndKeptBytes)
{
    QImage img(2, 2, QImage::Format_Grayscale8);
    img.fill(0);
    auto *bmp = new BitmapShape;
    ASSERT_TRUE(bmp->setImage(img, false, false, true));
    // These bytes are no real picture, so their appearance in Data as plain base64 shows that kept
    // bytes are passed through without being decoded or encoded again.
    bmp->setEncodedData(QByteArray("JPEGBYTES!"));
    bmp->halfWidth = 2.5f;
    bmp->halfHeight = 1.0f;
    bmp->gamma = 1.25f;
    bmp->enhanceRadius = 3;
    PathShape *mask = square();
    // The mask is linked like a text and its path, in both directions. The bitmap is number 0 and
    // writes MaskID 1; the mask is number 1 and writes UsedByID 0.
    bmp->maskShape = mask;
    bmp->flags.setState(ShapeFlags::UsesOther);
    mask->usedBy = bmp;
    mask->flags.setState(ShapeFlags::UsedByOther);
    doc.addShape(bmp, true);
    doc.addShape(mask, true);

    const std::string text = shapeList(0);
    EXPECT_NE(text.find("<Shape Type=\"Bitmap\" ShapeID=\"0\" MaskID=\"1\" W=\"5\" H=\"2\" Gamma=\"1.25\""
                        " Contrast=\"0\" Brightness=\"0\" EnhanceAmount=\"0\" EnhanceRadius=\"3\""
                        " EnhanceDenoise=\"0\" File=\"\" Data=\"SlBFR0JZVEVTIQ==\">"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<Shape Type=\"Path\" ShapeID=\"1\" UsedByID=\"0\">"), std::string::npos);
    bmp->maskShape = nullptr;
    mask->usedBy = nullptr;
}

TEST_F(ShapeWriterTest, BarcodeOptionsFollowTheTypeTable)
{
    auto *qr = new BarCodeShape;
    qr->halfWidth = qr->halfHeight = 10.0f;
    // The two escaped bytes are one UTF-8 character, and the expected text contains the same two,
    // so content must reach the file neither escaped nor converted.
    qr->content = QByteArray("h\xc3\xa9llo");
    qr->symbology = 58;
    qr->option1 = 2;
    qr->variableMode = 3;
    qr->variableOffset = -1;
    doc.addShape(qr, true);
    doc.prepareShapeWrite();
    EXPECT_EQ(element(qr, 1),
              "<Shape Type=\"BarCode\" W=\"20\" H=\"20\" Content=\"h\xc3\xa9llo\" VariableTextEval=\"3\""
              " VariableOffset=\"-1\" BarCodeType=\"58\" Option_1=\"2\" ProcessControlChars=\"0\""
              " InputMode=\"0\">\n"
              "    <XForm>1 0 0 1 0 0</XForm>\n"
              "</Shape>");
    // A key the table does not know: neither ShowText nor options.
    qr->symbology = 99999;
    // With mode 0 both VariableTextEval and VariableOffset disappear, even though the offset is
    // still -1. Option_1 disappears as well while option1 is still 2, because the unknown key has
    // no table entry to offer it.
    qr->variableMode = 0;
    EXPECT_EQ(attributeNames(element(qr, 1), QStringLiteral("Shape")).value(0),
              (QStringList{"Type", "W", "H", "Content", "BarCodeType", "ProcessControlChars", "InputMode"}));
    // A type that offers show text writes it.
    for (auto it = barcodeTypes().cbegin(); it != barcodeTypes().cend(); ++it) {
        // Only a type without options will do, as any option would add attributes to the exact
        // list expected below. One match is enough, hence the break.
        if (it->showText && !it->option1.kind && !it->option2.kind && !it->option3.kind) {
            qr->symbology = it.key();
            EXPECT_EQ(attributeNames(element(qr, 1), QStringLiteral("Shape")).value(0),
                      (QStringList{"Type", "W", "H", "Content", "BarCodeType", "ShowText",
                                   "ProcessControlChars", "InputMode"}));
            break;
        }
    }
}

TEST_F(ShapeWriterTest, ModelLists)
{
    auto *m = new ModelShape;
    m->asWireframe = false;
    m->ppmm = 2.5f;
    // Each vertex becomes V and three coordinates in one run of text, so the third one ends the
    // list as "V0 1 0.5".
    m->vertices = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0.5f)};
    Face f;
    // The face refers to vertices by position in the list. It is written as T with its three
    // indices, followed by N and the normal.
    f.indices = {0, 1, 2};
    f.normal = Point3(0, 0, 1);
    m->faces = {f};
    m->layer = vectorLayer(4);
    doc.addShape(m, true);
    doc.prepareShapeWrite();
    EXPECT_EQ(element(m, 1), "<Shape Type=\"Model\" CutIndex=\"4\" AsWireframe=\"0\" Ppmm=\"2.5\">\n"
                             "    <XForm>1 0 0 1 0 0</XForm>\n"
                             "    <XForm3d>1 0 0 0 1 0 0 0 1 0 0 0</XForm3d>\n"
                             "    <Vert3List>V0 0 0V1 0 0V0 1 0.5</Vert3List>\n"
                             "    <FaceList>T0 1 2N0 0 1</FaceList>\n"
                             "</Shape>");
}

TEST_F(ShapeWriterTest, VirtualArrayAndItsSources)
{
    PathShape *src = square();
    src->layer = vectorLayer(6);
    auto *array = new ArrayShape;
    // The array is given a layer, yet its expected element has no CutIndex. Only the source path
    // writes the 6.
    array->layer = vectorLayer(6);
    array->settings.numCols = 3;
    array->settings.colSpace = 2.5f;
    array->settings.rowShiftByHalf = true;
    array->settings.randomSeed = 42;
    doc.addShape(src, true);
    doc.addShape(array, true);
    // Adding the sources is what sets owningArray on the path, and the writer needs that link to
    // give the path a VArrayID.
    array->addSourceShapes({src});
    ASSERT_EQ(src->owningArray, array);

    const std::string text = shapeList(1);
    EXPECT_NE(text.find("<Shape Type=\"VirtualArray\" VArrayID=\"0\" numCols=\"3\" numRows=\"1\""
                        " colSpace=\"2.5\" rowSpace=\"5\" colShift=\"0\" rowShift=\"0\""
                        " colSpaceFromCenter=\"0\" rowSpaceFromCenter=\"0\" colReverseDir=\"0\""
                        " rowReverseDir=\"0\" colXMirror=\"0\" rowXMirror=\"0\" colYMirror=\"0\""
                        " rowYMirror=\"0\" incVariableText=\"1\" incAmount=\"1\" colShiftByHalf=\"0\""
                        " rowShiftByHalf=\"1\" randomRotation=\"0\" randomSeed=\"42\">\n"
                        "    <XForm>1 0 0 1 0 0</XForm>\n"
                        "</Shape>"),
              std::string::npos)
        << text;
    // The source stands before its array in the list and already names it as 0, so arrays must be
    // numbered before the first element is written.
    EXPECT_NE(text.find("<Shape Type=\"Path\" CutIndex=\"6\" VArrayID=\"0\">"), std::string::npos);

    // A source whose array is not numbered names no array rather than 0.
    doc.clearArrayIdMaps();
    EXPECT_EQ(element(src, 1).find("VArrayID"), std::string::npos);
}

TEST_F(ShapeWriterTest, ClipboardDocument)
{
    prefs.mirrorX = true;
    doc.formatVersion = 1;
    // An empty path is left out by the list writer but not here: the clipboard document writes it
    // with empty VertList and PrimList elements.
    PathShape *empty = new PathShape;
    PathShape *p = square();
    doc.addShape(empty, true);
    doc.addShape(p, true);
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(doc.writeShapes(&buf, {empty, p}));
    const QByteArray text = buf.data();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<VantorShapes FormatVersion=\"1\" MirrorX=\"True\" MirrorY=\"False\">\n"
                                "    <Shape Type=\"Path\">\n"
                                "        <XForm>1 0 0 1 0 0</XForm>\n"
                                "        <VertList></VertList>\n"
                                "        <PrimList></PrimList>\n"
                                "    </Shape>\n"
                                "    <Shape Type=\"Path\">\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("</VantorShapes>\n"));
    // Shape numbers only hold for one write and must be gone afterwards, or they would leak into
    // the next one.
    EXPECT_TRUE(doc.shapeIds.isEmpty());
}

TEST_F(ShapeWriterTest, ProjectSaveWritesShapesAfterTheLayers)
{
    doc.setListSharing(true);
    PathShape *p = square();
    p->layer = vectorLayer(1);
    doc.addShape(p, true);
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(doc.save(&buf, 1, QStringLiteral("Dev")));
    const QByteArray text = buf.data();
    const qsizetype layer = text.indexOf("<CutSetting ");
    const qsizetype shape = text.indexOf("<Shape Type=\"Path\" CutIndex=\"1\" VertID=\"0\" PrimID=\"0\">");
    const qsizetype notes = text.indexOf("<Notes ");
    // indexOf gives -1 for text that is absent. Because the layer must be at 0 or later and each
    // following position must be greater, the chain checks presence as well as order.
    EXPECT_GE(layer, 0) << text.toStdString();
    EXPECT_GT(shape, layer) << text.toStdString();
    EXPECT_GT(notes, shape);
    EXPECT_EQ(text.count("<Shape "), 1);
    EXPECT_TRUE(doc.shapeIds.isEmpty());
}

TEST_F(ShapeWriterTest, PoolNumberingAnswers)
{
    VertListPool pool;
    // Each call builds a new list with equal contents, so the digests computed later match those
    // of the pooled lists without holding on to the lists themselves.
    const auto one = [] { return QList<Vert>{Vert(1, 1)}; };
    const auto two = [] { return QList<Vert>{Vert(2, 2)}; };
    const auto three = [] { return QList<Vert>{Vert(3, 3)}; };
    // Entered in the order three, one, two, and then expected in the order of the sorted digests,
    // so numbering cannot depend on the order of insertion.
    VertList a(three()), b(one()), c(two());
    for (VertList *l : {&a, &b, &c})
        shareVertList(pool, *l, -1);
    pool.numberLists();
    QList<QByteArray> keys{listDigest(one()), listDigest(two()), listDigest(three())};
    std::sort(keys.begin(), keys.end());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pool.numberForKey(keys[i]), i);
        EXPECT_TRUE(pool.isSharedKey(keys[i]));
    }
    // -1 is the answer for an unknown key, since 0 is a valid number.
    EXPECT_EQ(pool.numberForKey(QByteArray("missing")), -1);
    EXPECT_FALSE(pool.isSharedKey(QByteArray("missing")));
    // Held by the pool alone: not shared any more.
    // A list held by the pool alone is not shared; it has no number once gone.
    const QByteArray key = listDigest(one());
    QList<Vert> &pooled = pool.listsByDigest[key];
    // Replaces the only list outside the pool that used this entry; the pool itself is now the
    // last possible holder.
    b = VertList(QList<Vert>{Vert(9, 9)});
    // Either outcome is accepted: the entry may stay in the pool, where it must no longer count as
    // shared, or be removed, where it must no longer have a number.
    if (pool.listsByDigest.contains(key)) {
        (void)pooled;
        EXPECT_FALSE(pool.isSharedKey(key));
    } else {
        EXPECT_EQ(pool.numberForKey(key), -1);
    }
}

TEST_F(ShapeWriterTest, BarcodeLogoIsALeadingPathChild)
{
    auto *code = new BarCodeShape;
    code->symbology = 99999;
    // The logo is written like any path but under the name LogoPath, and ahead of the barcode's
    // own transform. Its single line is not closed, so the primitives shorten to LineOpen.
    code->logo = makePath({{0, 0}, {1, 0}}, {line(0, 1)});
    doc.addShape(code, true);
    doc.prepareShapeWrite();
    EXPECT_EQ(element(code, 1), "<Shape Type=\"BarCode\" W=\"0\" H=\"0\" Content=\"\" BarCodeType=\"99999\""
                                " ProcessControlChars=\"0\" InputMode=\"0\">\n"
                                "    <LogoPath Type=\"Path\">\n"
                                "        <XForm>1 0 0 1 0 0</XForm>\n"
                                "        <VertList>V0 0V1 0c0x1c1x1</VertList>\n"
                                "        <PrimList>LineOpen</PrimList>\n"
                                "    </LogoPath>\n"
                                "    <XForm>1 0 0 1 0 0</XForm>\n"
                                "</Shape>");
}

TEST_F(ShapeWriterTest, SavingADocumentThatIsNotCurrentKeepsItsListsInItsOwnPools)
{
    // The current document shares lists too; the other one's paths must not
    // end up in its pools, or they would point into them after it is gone.
    doc.setListSharing(true);
    ProjectDocument other;
    other.setListSharing(true);
    other.formatVersion = 1;
    PathShape *p = square();
    other.addShape(p, true);
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(other.writeShapes(&buf, {p}));
    // Each list remembers the pool it belongs to. It has to be the pool of the document being
    // saved, even though the app state names another one as current.
    EXPECT_EQ(p->verts.pool, &other.vertPool);
    EXPECT_EQ(p->prims.pool, &other.primPool);
    EXPECT_TRUE(doc.vertPool.listsByDigest.isEmpty());
    EXPECT_TRUE(buf.data().contains("VertID=\"0\" PrimID=\"0\""));
}

TEST_F(ShapeWriterTest, BitmapWithoutPictureKeepsNoBytes)
{
    // Nothing to encode: the element carries empty data, and nothing is kept
    // that would stop a later save from encoding a picture loaded meanwhile.
    auto *empty = new BitmapShape;
    doc.addShape(empty, true);
    EXPECT_NE(shapeList(1).find("Data=\"\""), std::string::npos);
    // Contrast this with a bitmap that has a picture, where the same write leaves hasEncodedData
    // set.
    EXPECT_FALSE(empty->hasEncodedData);
}

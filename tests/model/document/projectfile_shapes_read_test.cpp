/*
 * Builds shape lists and projects as XML in memory, reads them through ProjectDocument and checks
 * the shapes, links, list pools and warnings that come out. The base fixture sets up global state
 * the reader works with, keeps the documents alive, and takes them down one at a time before it
 * counts leaked shapes. A derived fixture saves a document in a chosen format and loads it again.
 * The last tests hold the geometry reader against a plain reference reader, and loads from memory
 * and file against a load from a stream.
 */
#include "model/document/projectfile_shapes_read.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/document/shapefilewriter.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/imagecache.h"
#include "model/shapes/modelshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/polygonshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/shapelinks.h"
#include "model/shapes/starshape.h"
#include "model/shapes/textshape.h"
#include "tests/model/document/artlibrarybytes.h"
#include "tests/model/document/geometrylistplain.h"
#include "tests/model/layers/cutsettingtestkit.h"
#include "model/document/geometrylistcodec.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QImage>
#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Keeps each document made by a test until clearDocs() or TearDown. The vector holds pointers, so
// a reference returned by a helper stays valid when more documents are added. The current document
// in the global state is null unless a helper or test sets it, and whoever sets it has to see that
// it does not outlast its document.
class ShapeReadTest : public LayerListsFixture
{
protected:
    // The font registry is saved before the test font goes in, so that TearDown can put the old
    // lists back and no font leaks into the next test. The preferences are installed by address
    // and belong to this fixture.
    void SetUp() override
    {
        LayerListsFixture::SetUp();
        installShapeReadHooks();
        appState().prefs = &prefs;
        savedFonts = fontRegistry().systemFonts;
        savedFontList = fontRegistry().fonts;
        // Gives -1 if the file cannot be loaded. family then stays empty, and the tests that need
        // a real font skip themselves.
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        if (id >= 0)
            family = QFontDatabase::applicationFontFamilies(id).value(0);
        if (!family.isEmpty() && !fontRegistry().contains(family)) {
            FontEntry e;
            e.family = e.displayName = family;
            e.font = QFont(family);
            fontRegistry().addFont(e);
        }
    }
    // Documents go first, while preferences, fonts and image readers are still in place. Only then
    // are the global pointers cleared, since prefs dies with the fixture. The count of live shapes
    // comes last, when nothing here should hold a shape any more; a shape a test created and never
    // gave to a document shows up in it.
    void TearDown() override
    {
        clearDocs();
        fontRegistry().systemFonts = savedFonts;
        fontRegistry().fonts = savedFontList;
        appState().prefs = nullptr;
        appState().document = nullptr;
        BitmapShape::setPrefsReader({});
        ImageCache::setPreferenceReader({});
        // This table is reached without a document, so a pair number left waiting in it could meet
        // a shape of the next test.
        EXPECT_TRUE(pendingShapePairs().isEmpty());
        LayerListsFixture::TearDown();
        EXPECT_EQ(Shape::liveShapeCount, 0) << "shapes leaked";
    }

    // Image shapes release their pictures through the current document's
    // cache, so each document goes while it is current.
    void clearDocs()
    {
        // The emptied slots are removed afterwards, so a second call, as when a test clears the
        // documents itself before TearDown, finds nothing to do.
        for (auto &d : docs) {
            appState().document = d.get();
            d.reset();
        }
        docs.clear();
        appState().document = nullptr;
    }

    // Does not make the document current; callers that need that set the global pointer
    // themselves.
    ProjectDocument &newDoc()
    {
        docs.push_back(std::make_unique<ProjectDocument>());
        return *docs.back();
    }

    // A shape list with the given root attributes and body.
    ProjectDocument &readList(const QByteArray &body, const QByteArray &rootAttrs = "FormatVersion=\"1\"",
                              bool *result = nullptr)
    {
        // Leaves the current document as it is. The outcome goes to result if the caller gave one;
        // without it, a failed read shows up as missing shapes.
        ProjectDocument &doc = newDoc();
        QByteArray text = "<?xml version=\"1.0\"?><VantorShapes " + rootAttrs + ">" + body + "</VantorShapes>";
        QBuffer buf(&text);
        buf.open(QIODevice::ReadOnly);
        const bool ok = doc.ReadShapes(&buf, false);
        if (result)
            *result = ok;
        return doc;
    }

    // Reads through load(), as for an opened project, with the document current only during the
    // call. A test that goes on to save the document has to set the pointer again.
    ProjectDocument &loadProject(const QByteArray &body, const QByteArray &rootAttrs)
    {
        ProjectDocument &doc = newDoc();
        QByteArray text = "<VantorProject " + rootAttrs + ">" + body + "</VantorProject>";
        QBuffer buf(&text);
        buf.open(QIODevice::ReadOnly);
        appState().document = &doc;
        EXPECT_TRUE(doc.load(&buf));
        appState().document = nullptr;
        return doc;
    }

    // Follows the document's linked list, so the order is that of the list and children of groups
    // are not included. The cast relies on Shape being derived from the list node.
    static QList<Shape *> top(const ProjectDocument &doc)
    {
        QList<Shape *> out;
        for (MinNode *n = doc.shapes.head; n; n = n->next)
            out.append(static_cast<Shape *>(n));
        return out;
    }

    // Returns null when the list does not hold exactly one shape of the type. A wrong count is
    // reported here, a wrong type is not, so the caller must check the pointer before using it.
    // The type is compared before the cast.
    template <class T>
    static T *only(const ProjectDocument &doc, ShapeType type)
    {
        const QList<Shape *> list = top(doc);
        EXPECT_EQ(list.size(), 1);
        if (list.size() != 1 || list.first()->type() != type)
            return nullptr;
        return static_cast<T *>(list.first());
    }

    // Position of the shape's layer in the vector or the image table. It is -1 for a layer that is
    // not in the chosen table, so a layer of the other table cannot pass for the same number.
    static int layerOf(const Shape *s, bool image = false)
    {
        const QList<CutSetting *> &t = image ? appState().defaultImageCuts : appState().defaultVectorCuts;
        return int(t.indexOf(s->layer));
    }

    AppPrefs prefs;
    // Empty when the test font could not be loaded; tests that build text shapes around it check
    // this first.
    QString family;
    QMap<QString, FontEntry> savedFonts;
    QList<FontEntry> savedFontList;
    std::vector<std::unique_ptr<ProjectDocument>> docs;
};

// Corners (0,0), (10,0), (10,10) and (0,10): each V starts a vertex and its x and y follow.
// LineClosed stands for the whole ring, so four vertices give four lines, the last one back to the
// start.
const QByteArray kSquare = "<VertList>V0 0V10 0V10 10V0 10</VertList><PrimList>LineClosed</PrimList>";

// The default lists give a path the reader keeps. One that ends up without vertices or without
// primitives is dropped, so tests pass lists of their own to provoke that.
QByteArray pathElement(const QByteArray &attrs, const QByteArray &lists = kSquare)
{
    return "<Shape Type=\"Path\" " + attrs + "><XForm>1 0 0 1 0 0</XForm>" + lists + "</Shape>";
}

// The family is the first item of the comma-separated font description. It goes into the attribute
// unescaped, so it must not contain characters that XML reserves.
QByteArray textElement(const QByteArray &attrs, const QString &family)
{
    return "<Shape Type=\"Text\" Font=\"" + family.toUtf8() + ",-1,20,5,400,0,0,0,0,0\" Str=\"Hi\" H=\"5\" "
           + attrs + "><XForm>1 0 0 1 0 0</XForm></Shape>";
}

} // namespace

TEST_F(ShapeReadTest, PathListsInBothFormats)
{
    // After the two coordinates of a vertex come optional parts: c1x2.5 sets one control value and
    // S the smooth flag. L0 1 is a line, kind 0, from vertex 0 to vertex 1.
    ProjectDocument &one = readList(pathElement("StartV=\"2\" Direction=\"1\"",
                                                "<VertList>V0 0V10 5c1x2.5S</VertList><PrimList>L0 1</PrimList>"));
    auto *p = only<PathShape>(one, ShapeType::Path);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->verts.size(), 2);
    EXPECT_EQ(p->verts[1].c1x, 2.5f);
    EXPECT_EQ(p->verts[1].flag, uint32_t(Vert::Smooth));
    EXPECT_EQ(p->prims, PrimList(QList<Prim>{Prim(0, 0, 1)}));
    EXPECT_EQ(p->startVertex, 2);
    EXPECT_EQ(p->direction, 1);
    EXPECT_EQ(p->tag, 0);

    // Comments split the text the reader delivers: the list reads as the whole.
    auto *split = only<PathShape>(readList(pathElement("", "<VertList>V0 0V1<!-- apart -->0 5c1x2<!---->.5S</VertList>"
                                                           "<PrimList>L0 1</PrimList>")),
                                  ShapeType::Path);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->verts, p->verts);

    ProjectDocument &zero = readList("<Shape Type=\"Path\"><V vx=\"0\" vy=\"0\"/><V vx=\"1\" vy=\"2\" c0x=\"0\" sm=\"1\"/>"
                                     "<P T=\"B\" p0=\"0\" p1=\"1\"/><VertList>V5 5</VertList></Shape>",
                                     "FormatVersion=\"0\"");
    p = only<PathShape>(zero, ShapeType::Path);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->verts.size(), 2); // VertList is not a format-0 child
    // An absent c0x gives 1 and a written "0" gives 0, so the reader must keep "absent" and "zero"
    // apart.
    EXPECT_EQ(p->verts[0].c0x, 1.0f);
    EXPECT_EQ(p->verts[1].c0x, 0.0f);
    EXPECT_EQ(p->verts[1].flag, uint32_t(Vert::Smooth));
    // Type "B" becomes primitive kind 1, where a line is kind 0.
    EXPECT_EQ(p->prims, PrimList(QList<Prim>{Prim(1, 0, 1)}));
    EXPECT_TRUE(zero.loadWarnings.isEmpty());

    // No FormatVersion: format 0, so format-1 lists are skipped and the path is dropped.
    EXPECT_TRUE(top(readList(pathElement(""), "")).isEmpty());
    // Another format version reads no children at all.
    EXPECT_TRUE(top(readList(pathElement(""), "FormatVersion=\"7\"")).isEmpty());
}

TEST_F(ShapeReadTest, CommonAttributesAndLayers)
{
    struct Case { const char *attrs; const char *type; int layer; };
    // Numbers 0 to 31 name a layer directly; 32 and 33 stand for the last two, 30 and 31, and a
    // negative number gives 0. CutIndex wins over LayerIndex as soon as it is present, even when
    // it is empty and so reads as 0. A bitmap looks its number up in the image table.
    const Case cases[] = {
        {"CutIndex=\"31\"", "Ellipse", 31}, {"CutIndex=\"32\"", "Ellipse", 30},
        {"CutIndex=\"33\"", "Ellipse", 31}, {"CutIndex=\"-5\"", "Ellipse", 0},
        {"LayerIndex=\"3\"", "Ellipse", 3}, {"CutIndex=\"4\" LayerIndex=\"3\"", "Ellipse", 4},
        {"CutIndex=\"\" LayerIndex=\"3\"", "Ellipse", 0}, {"", "Ellipse", 0},
        {"CutIndex=\"x\"", "Ellipse", 0}, {"CutIndex=\"2\"", "Bitmap", 2},
    };
    for (const Case &c : cases) {
        ProjectDocument &doc = readList(QByteArray("<Shape Type=\"") + c.type + "\" " + c.attrs + "/>");
        const QList<Shape *> list = top(doc);
        ASSERT_EQ(list.size(), 1) << c.attrs;
        const bool image = list.first()->type() == ShapeType::Bitmap;
        EXPECT_EQ(layerOf(list.first(), image), c.layer) << c.attrs << " " << c.type;
    }
    auto *array = only<ArrayShape>(readList("<Shape Type=\"VirtualArray\" CutIndex=\"2\"/>"), ShapeType::VirtualArray);
    ASSERT_NE(array, nullptr);
    // An array has no layer of its own, so its CutIndex has no effect.
    EXPECT_EQ(array->layer, nullptr);

    // The old child form of the layer index, for every type.
    auto *bmp = only<BitmapShape>(readList("<Shape Type=\"Bitmap\" CutIndex=\"2\"><CutIndex Value=\"33\"/></Shape>"),
                                  ShapeType::Bitmap);
    ASSERT_NE(bmp, nullptr);
    // The child element is read after the attribute and takes its layer from the vector table even
    // for a bitmap. That is why the lookup is done without the image switch: 33 is vector layer
    // 31.
    EXPECT_EQ(layerOf(bmp), 31);

    auto *e = only<EllipseShape>(readList("<Shape Type=\"Ellipse\" PowerScale=\"50\" CutOrder=\"4\" Locked=\"-1\" Rx=\"3\" Ry=\"4\">"
                                          "<XForm>2  0 0 2 0 0</XForm><Tabs>1,2 3,4,5 6,7</Tabs></Shape>"),
                                 ShapeType::Ellipse);
    ASSERT_NE(e, nullptr);
    // The file holds a percentage and the shape a factor: 50 becomes 0.5. Locked counts as set for
    // any number but 0, here -1.
    EXPECT_FLOAT_EQ(e->powerScale, 0.5f);
    EXPECT_EQ(e->cutOrder, 4);
    EXPECT_TRUE(e->isLocked());
    EXPECT_EQ(e->radiusX, 3.0f);
    EXPECT_EQ(e->radiusY, 4.0f);
    // The text is split at single spaces, so the double space yields an empty item that counts as
    // 0. The items 2, empty, 0, 0, 2, 0, 0 therefore give 2 0 0 0 2 0, and the seventh is left
    // over.
    EXPECT_EQ(e->transform, Matrix2(2, 0, 0, 0, 2, 0));
    // A tab needs exactly two numbers: "3,4,5" is left out while its neighbours stay. Tabs that
    // come from a file count as set by hand.
    EXPECT_EQ(e->primaryTabs, (QList<Point2>{Point2(1, 2), Point2(6, 7)}));
    EXPECT_TRUE(e->activeTabsManual());

    // Locked is a top-level attribute only; XForm with four numbers keeps e = f = 0.
    auto *g = only<GroupShape>(readList("<Shape><Children><Shape Type=\"Rect\" Locked=\"1\" W=\"20\" H=\"10\" Cr=\"1\">"
                                        "<XForm>1 0 0 1</XForm></Shape></Children></Shape>"),
                               ShapeType::Group);
    ASSERT_NE(g, nullptr);
    auto *r = static_cast<RectShape *>(g->firstChild());
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->isLocked());
    // W and H are full sizes and the shape stores halves: 20 by 10 becomes 10 and 5.
    EXPECT_EQ(r->halfWidth, 10.0f);
    EXPECT_EQ(r->halfHeight, 5.0f);
    EXPECT_EQ(r->cornerRadius, 1.0f);
    EXPECT_EQ(r->transform, Matrix2());
}

// A file keeps what any box of its fields takes, whatever device is
// current: a fiber project's 0.005 mm interval and 2000 passes and a MOPA's
// 500 kHz stay as written under a CO2 device, a galvo or none, with no word
// and the document unchanged; the laser job holds its own copy. Before, a
// laser device made them 0.01 mm, 1000 passes and 200 kHz for good.
TEST_F(ShapeReadTest, AProjectKeepsWhatAnyBoxTakesWhateverDeviceIsCurrent)
{
    // The frequency element holds hertz, so 500000 is the 500 kHz kept below.
    const QByteArray body = "<CutSetting type=\"Scan\"><index Value=\"2\"/><name Value=\"Fiber\"/>"
                            "<interval Value=\"0.005\"/><numPasses Value=\"2000\"/><frequency Value=\"500000\"/>"
                            "<QPulseWidth Value=\"0.05\"/></CutSetting>";
    LaserDevice *const before = appState().device;
    for (const char *type : {"GRBL", "Ruida", "JCZFiber", ""}) {
        SCOPED_TRACE(type);
        LaserDevice device;
        device.name = QLatin1String(type);
        // The empty name stands for no device at all. The device lives only for this round of the
        // loop, so the global pointer is put back right after the load.
        appState().device = *type ? &device : nullptr;
        ProjectDocument &doc = loadProject(body, "AppVersion=\"2.0.02\" FormatVersion=\"1\"");
        appState().device = before;
        // Layers are looked up in the global tables and not in the document; the position is the
        // number from the index element.
        const CutSubLayer &s = appState().defaultVectorCuts.at(2)->subLayer(0);
        EXPECT_EQ(s.interval, 0.005f);
        EXPECT_EQ(s.numPasses, 2000);
        EXPECT_EQ(s.frequency, 500000);
        EXPECT_EQ(s.QPulseWidth, 0.05f);
        EXPECT_TRUE(doc.loadWarnings.isEmpty()) << doc.loadWarnings.join('\n').toStdString();
        EXPECT_FALSE(doc.layersHeldOnLoad);
    }
}

// The layers are held where they enter the document, after the file: a
// layer element that names a second index (a valid one, -1 or none) leaves
// the first record it filled held all the same, and named. Before, the first
// record kept a power of 900 % and a speed of 0 with no word.
TEST_F(ShapeReadTest, ALayerElementWithASecondIndexLeavesTheFirstRecordHeld)
{
    const char *const second[] = {"<index Value=\"5\"/>", "<index Value=\"-1\"/>", "<index/>"};
    for (const char *index : second) {
        SCOPED_TRACE(index);
        // Power and speed stand before the second index, so they have already gone into record 2
        // when the element turns to another number or to none.
        const QByteArray body = QByteArray("<CutSetting type=\"Cut\"><index Value=\"2\"/><name Value=\"Twice\"/>"
                                           "<maxPower Value=\"900\"/><speed Value=\"0\"/>")
                                + index + "</CutSetting>";
        ProjectDocument &doc = loadProject(body, "AppVersion=\"2.0.02\" FormatVersion=\"1\"");
        const CutSubLayer &s = appState().defaultVectorCuts.at(2)->subLayer(0);
        EXPECT_EQ(s.maxPower, 100.0f);
        EXPECT_EQ(s.speed, 100.0f); // a speed of 0 is the default
        // The warning gives the value from the file and the one put in its place. The record is
        // named by its own name, although the element ended on another index.
        EXPECT_TRUE(doc.loadWarnings.contains(u"Layer 'Twice': maxPower 900 was set to 100."_qs))
            << doc.loadWarnings.join('\n').toStdString();
        EXPECT_TRUE(doc.loadWarnings.contains(u"Layer 'Twice': speed 0 was set to 100."_qs));
        EXPECT_TRUE(doc.layersHeldOnLoad);
    }
}

TEST_F(ShapeReadTest, LoadedPowersAreHeldToTheirRangesAndTheLayerNamedOnce)
{
    // Files come from other people: a power the layer editor could not hold
    // is held to 0-100 %, one that is no number is the default (20 %), and a
    // shape's power scale is held to 0-100 % (no number: the full scale).
    struct Case
    {
        // One text is used for the layer powers and for the shape's scale. power is the expected
        // layer value in percent, scale the expected factor from 0 to 1, and named tells whether
        // the load has to report a change. The ends of the range, 0 and 100, are kept without a
        // word.
        const char *value;
        float power, scale;
        bool named;
    };
    const Case cases[] = {
        {"-5", 0.0f, 0.0f, true},   {"150", 100.0f, 1.0f, true}, {"nan", 20.0f, 1.0f, true},
        {"1e9", 100.0f, 1.0f, true}, {"0", 0.0f, 0.0f, false},   {"100", 100.0f, 1.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const QByteArray v = c.value;
        // The value goes into three powers of the first sub-layer, one of the second, one of the
        // image record and the shape's scale. The image record has the same number and name as the
        // vector one, so its maxPower repeats a warning already given: four are expected and not
        // five.
        const QByteArray body = "<CutSetting type=\"Cut\"><index Value=\"2\"/><name Value=\"Engrave\"/>"
                                "<minPower Value=\"" + v + "\"/><maxPower Value=\"" + v + "\"/><maxPower2 Value=\"" + v +
                                "\"/><SubLayer type=\"Scan\" index=\"1\"><maxPower Value=\"" + v + "\"/></SubLayer>"
                                "</CutSetting><CutSetting_Img type=\"Image\"><index Value=\"2\"/><name Value=\"Engrave\"/>"
                                "<maxPower Value=\"" + v + "\"/></CutSetting_Img>"
                                "<Shape Type=\"Ellipse\" CutIndex=\"2\" PowerScale=\"" + v + "\" Rx=\"3\" Ry=\"4\"/>";
        ProjectDocument &doc = loadProject(body, "AppVersion=\"2.0.02\" FormatVersion=\"1\"");
        // Each value held is named once, though both records of the layer
        // held it: the first sub-layer's three powers and the second's.
        EXPECT_EQ(doc.loadWarnings.filter(u"Layer 'Engrave'"_qs).size(), c.named ? 4 : 0)
            << doc.loadWarnings.join('\n').toStdString();
        EXPECT_EQ(doc.layersHeldOnLoad, c.named);
        const CutSetting *layer = appState().defaultVectorCuts.at(2);
        ASSERT_EQ(layer->subLayerCount(), 2);
        EXPECT_EQ(layer->subLayer(0).minPower, c.power);
        EXPECT_EQ(layer->subLayer(0).maxPower, c.power);
        EXPECT_EQ(layer->subLayer(0).maxPower2, c.power);
        EXPECT_EQ(layer->subLayer(1).maxPower, c.power);
        EXPECT_EQ(appState().defaultImageCuts.at(2)->subLayer(0).maxPower, c.power);
        auto *e = only<EllipseShape>(doc, ShapeType::Ellipse);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->powerScale, c.scale);

        // Saved, the file holds the held values and reads back without a word.
        QBuffer out;
        // loadProject() has cleared the current document, so it is set again around the save, and
        // likewise around the second load below.
        out.open(QIODevice::WriteOnly);
        appState().document = &doc;
        ASSERT_TRUE(doc.save(&out, 1, QString()));
        appState().document = nullptr;
        const QByteArray saved = out.data();
        // The number is formatted without needless decimals, so a held power of 100 is looked for
        // as "100" and the default as "20".
        EXPECT_TRUE(saved.contains("<maxPower Value=\"" + QByteArray::number(c.power) + "\"/>")) << saved.toStdString();
        EXPECT_FALSE(saved.contains("nan"));
        EXPECT_FALSE(saved.contains("Value=\"-5\""));
        ProjectDocument &again = newDoc();
        QBuffer in;
        in.setData(saved);
        in.open(QIODevice::ReadOnly);
        appState().document = &again;
        EXPECT_TRUE(again.load(&in));
        appState().document = nullptr;
        // Values already held to their range must pass unchanged, so a second load has nothing to
        // report.
        EXPECT_TRUE(again.loadWarnings.isEmpty()) << again.loadWarnings.join('\n').toStdString();
        EXPECT_EQ(appState().defaultVectorCuts.at(2)->subLayer(0).maxPower, c.power);
        auto *back = only<EllipseShape>(again, ShapeType::Ellipse);
        ASSERT_NE(back, nullptr) << saved.toStdString();
        EXPECT_EQ(back->powerScale, c.scale);
    }
}

TEST_F(ShapeReadTest, ParametricAttributes)
{
    ProjectDocument &doc = readList(
        "<Shape Type=\"Polygon\" Rx=\"1\" Ry=\"2\" N=\"7\"/>"
        "<Shape Type=\"Star\" Rx=\"1\" Ry=\"2\" N=\"6\" Bu=\"0.5\" Ra=\"0.3\"/>"
        "<Shape Type=\"DualStar\" Rx=\"1\" Ry=\"2\" N=\"8\" Bu=\"0.1\" Ra=\"0.2\" Ra2=\"0.9\"/>"
        "<Shape Type=\"Polygon\"/>");
    const QList<Shape *> list = top(doc);
    ASSERT_EQ(list.size(), 4);
    auto *poly = static_cast<PolygonShape *>(list[0]);
    // The same attribute N fills the sides of a polygon and the points of both kinds of star; Ra2
    // is checked only on the dual star.
    EXPECT_EQ(poly->sides, 7);
    EXPECT_EQ(poly->radiusY, 2.0f);
    auto *star = static_cast<StarShape *>(list[1]);
    EXPECT_EQ(star->points, 6);
    EXPECT_EQ(star->bulge, 0.5f);
    EXPECT_EQ(star->ratio, 0.3f);
    auto *dual = static_cast<DualStarShape *>(list[2]);
    EXPECT_EQ(dual->points, 8);
    EXPECT_EQ(dual->ratio2, 0.9f);
    // Read always: absent gives 0.
    EXPECT_EQ(static_cast<PolygonShape *>(list[3])->sides, 0);
    // Tags number the shapes from 0 in reading order, so the fourth shape has 3.
    EXPECT_EQ(list[3]->tag, 3);
}

TEST_F(ShapeReadTest, TextAttributesAndVersionDefaults)
{
    if (family.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    // OldWidth, OldCentering and BendDistort are written out here, so the defaults that depend on
    // the version do not show. The versions are tried further down with texts that leave these
    // attributes out.
    ProjectDocument &doc = readList(textElement("LS=\"5\" LnS=\"10\" Ah=\"1\" Av=\"2\" Bold=\"1\" RTL=\"1\" Weld=\"1\" "
                                                "OldWidth=\"0\" OldCentering=\"0\" BendDistort=\"0\" ForceCase=\"1\" "
                                                "Eval=\"3\" VariableOffset=\"4\" Bend=\"1\" BendPX=\"20\" BendPY=\"30\" "
                                                "MaxWidth=\"50\" SqueezeText=\"0\" IgnoreEmptyVars=\"1\"",
                                                family));
    auto *t = only<TextShape>(doc, ShapeType::Text);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->font.family, family);
    EXPECT_EQ(t->text, QStringLiteral("Hi"));
    EXPECT_EQ(t->height, 5.0f);
    EXPECT_EQ(t->letterSpacing, 5.0f);
    EXPECT_EQ(t->lineSpacing, 10.0f);
    EXPECT_EQ(t->alignH, 1);
    EXPECT_EQ(t->alignV, 2);
    EXPECT_EQ(t->bold, 1);
    EXPECT_EQ(t->rtl, 1);
    EXPECT_EQ(t->weld, 1);
    EXPECT_EQ(t->oldWidth, 0);
    EXPECT_EQ(t->oldCentering, 0);
    EXPECT_EQ(t->bendDistort, 0);
    EXPECT_EQ(t->forceCase, 1);
    EXPECT_EQ(t->variableMode, 3);
    EXPECT_EQ(t->variableOffset, 4);
    EXPECT_EQ(t->bend, 1);
    EXPECT_EQ(t->bendPoint, Point2(20, 30));
    EXPECT_EQ(t->maxWidth, 50.0f);
    EXPECT_EQ(t->squeezeText, 0);
    EXPECT_EQ(t->ignoreEmptyVars, 1);
    EXPECT_TRUE(doc.loadWarnings.isEmpty()) << doc.loadWarnings.join(QLatin1Char('\n')).toStdString();

    // Version thresholds of files, read through the project reader.
    struct Case { const char *version; bool oldWidth, oldCentering, bendDistort; };
    // Each flag turns off at its own version: bend distortion between 1.2.00 and 1.4.00, the old
    // width between 1.4.00 and 1.9.99, the old centering between 1.9.99 and 2.0.00. "1.5" has only
    // two parts and gets the same defaults as the oldest files, not those of its neighbours.
    const Case cases[] = {
        {"1.4.00", true, true, false}, {"1.2.00", true, true, true}, {"2.0.00", false, false, false},
        {"1.5", true, true, true}, {"1.9.99", false, true, false}, {"0.8.06", true, true, true},
    };
    for (const Case &c : cases) {
        ProjectDocument &p = loadProject(textElement("", family), QByteArray("AppVersion=\"") + c.version + "\" FormatVersion=\"1\"");
        auto *x = only<TextShape>(p, ShapeType::Text);
        ASSERT_NE(x, nullptr) << c.version;
        EXPECT_EQ(x->oldWidth != 0, c.oldWidth) << c.version;
        EXPECT_EQ(x->oldCentering != 0, c.oldCentering) << c.version;
        // The design size goes with the centering: it is 100 exactly where the old centering
        // applies.
        EXPECT_EQ(x->designSize == 100.0f, c.oldCentering) << c.version;
        EXPECT_EQ(x->bendDistort != 0, c.bendDistort) << c.version;
        EXPECT_EQ(x->weld, 0) << "an absent Weld turns welding off";
    }

    // Files before 0.9.00 had their line spacing in another unit.
    const QByteArray spaced = textElement("LnS=\"10\"", family);
    // The conversion depends on the logical resolution of the screen the test runs on; 96 stands
    // in when there is no primary screen.
    const qreal dpi = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInch() : 96.0;
    const float s = float(72.0 / dpi);
    auto *oldText = only<TextShape>(loadProject(spaced, "AppVersion=\"0.8.99\" FormatVersion=\"1\""), ShapeType::Text);
    ASSERT_NE(oldText, nullptr);
    // Same as 100 * (s * (1 + 10 / 100) - 1). At 96 dpi s is 0.75, so 10 becomes -25 + 7.5 =
    // -17.5; at 72 dpi s is 1 and the value stays 10.
    EXPECT_FLOAT_EQ(oldText->lineSpacing, s == 1.0f ? 10.0f : (s - 1.0f) * 100.0f + s * 10.0f);
    auto *newer = only<TextShape>(loadProject(spaced, "AppVersion=\"0.9.00\" FormatVersion=\"1\""), ShapeType::Text);
    ASSERT_NE(newer, nullptr);
    // 0.9.00 itself already counts as new, so the number is taken as it stands.
    EXPECT_EQ(newer->lineSpacing, 10.0f);
}

TEST_F(ShapeReadTest, MissingFontWarnsOncePerNameAndKeepsTheBackupPath)
{
    // Ten texts with a missing font and a stored outline, one with another missing font and no
    // outline, and one more with the first font: eleven texts name the first font, and one warning
    // must cover them.
    QByteArray body;
    for (int i = 0; i < 10; ++i)
        body += "<Shape Type=\"Text\" Font=\"NoSuchFontAnywhere,-1,20,5,400,0,0,0,0,0\" Str=\"A\" HasBackupPath=\"1\">"
                "<BackupPath Type=\"Path\" ShapeID=\"9\">" + kSquare + "</BackupPath><XForm>1 0 0 1 0 0</XForm></Shape>";
    body += "<Shape Type=\"Text\" FontFlags=\"2\" Font=\"MissingShx\" Str=\"B\"/>";
    body += textElement("PathID=\"9\"", QStringLiteral("NoSuchFontAnywhere"));
    ProjectDocument &doc = readList(body);
    const QString warning = QStringLiteral("Could not find font '%1' installed on this system.");
    // The warnings come in the order the names were first met. The family alone is named, without
    // the sizes and flags that follow it in the attribute.
    EXPECT_EQ(doc.loadWarnings, (QStringList{warning.arg(QStringLiteral("NoSuchFontAnywhere")),
                                             warning.arg(QStringLiteral("MissingShx"))}));
    const QList<Shape *> list = top(doc);
    ASSERT_EQ(list.size(), 12);
    auto *t = static_cast<TextShape *>(list[0]);
    ASSERT_NE(t->backupPath, nullptr);
    EXPECT_EQ(t->backupPath->verts.size(), 4);
    // Unlike the warning, the shape keeps the complete font description from the file, and it
    // keeps it only when there is a backup path to use instead.
    EXPECT_EQ(t->missingFontName, QStringLiteral("NoSuchFontAnywhere,-1,20,5,400,0,0,0,0,0"));
    EXPECT_EQ(t->useBackupPath, 1);
    // Only the ten texts with a backup path are listed for mirroring; the other two are not.
    EXPECT_EQ(doc.mirrorFixupShapes.size(), 10);
    EXPECT_FALSE(t->font.family.isEmpty()); // a fallback font
    auto *shx = static_cast<TextShape *>(list[10]);
    EXPECT_TRUE(shx->missingFontName.isEmpty()); // no backup path to stand in
    // A backup path is part of its text: nothing links to it by ShapeID.
    auto *follower = static_cast<TextShape *>(list[11]);
    EXPECT_EQ(follower->path, nullptr);
}

TEST_F(ShapeReadTest, BarcodeOldAndNewForms)
{
    struct Case { const char *element; int symbology; int option1; int mode; int offset; };
    // The old QrCode element becomes an ordinary barcode with symbology 58, and its
    // ErrorCorrection 1 becomes option 2, one higher. On a BarCode element ErrorCorrection is
    // ignored and the option stays -1. An offset counts only together with a mode: alone, 5 gives
    // 0. Variable="1" is read as mode 2, while VariableTextEval gives the mode directly.
    const Case cases[] = {
        {"<Shape Type=\"QrCode\" Content=\"x\" ErrorCorrection=\"1\"/>", 58, 2, 0, 0},
        {"<Shape Type=\"BarCode\" Content=\"x\" BarCodeType=\"20\" ErrorCorrection=\"1\"/>", 20, -1, 0, 0},
        {"<Shape Type=\"BarCode\" Content=\"x\" VariableOffset=\"5\"/>", 58, -1, 0, 0},
        {"<Shape Type=\"BarCode\" Content=\"x\" Variable=\"1\" VariableOffset=\"5\"/>", 58, -1, 2, 5},
        {"<Shape Type=\"BarCode\" Content=\"x\" VariableTextEval=\"3\" VariableOffset=\"6\" Option_1=\"4\"/>", 58, 4, 3, 6},
    };
    for (const Case &c : cases) {
        auto *b = only<BarCodeShape>(readList(c.element), ShapeType::BarCode);
        ASSERT_NE(b, nullptr) << c.element;
        EXPECT_EQ(b->symbology, c.symbology) << c.element;
        EXPECT_EQ(b->option1, c.option1) << c.element;
        EXPECT_EQ(b->variableMode, c.mode) << c.element;
        EXPECT_EQ(b->variableOffset, c.offset) << c.element;
    }
    // Three barcodes: one with a usable logo, one whose logo is not a path, and one whose logo
    // path has no lists and is dropped as empty. The content is a two-byte UTF-8 character that
    // must come back as the same bytes.
    ProjectDocument &logos = readList("<Shape Type=\"BarCode\" Content=\"\xc3\xa9\" W=\"20\" H=\"8\" ShowText=\"0\" "
                                      "Option_2=\"3\" Option_3=\"1\" ProcessControlChars=\"1\" InputMode=\"2\">"
                                      "<LogoPath Type=\"Path\" CutIndex=\"4\">" + kSquare + "</LogoPath></Shape>"
                                      "<Shape Type=\"BarCode\"><LogoPath Type=\"Rect\"/></Shape>"
                                      "<Shape Type=\"BarCode\"><LogoPath Type=\"Path\"/></Shape>");
    const QList<Shape *> bl = top(logos);
    ASSERT_EQ(bl.size(), 3);
    EXPECT_EQ(static_cast<BarCodeShape *>(bl[1])->logo, nullptr);
    EXPECT_EQ(static_cast<BarCodeShape *>(bl[2])->logo, nullptr);
    auto *b = static_cast<BarCodeShape *>(bl[0]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->content, QByteArray("\xc3\xa9"));
    // W is a full width, as for rectangles: 20 gives 10.
    EXPECT_EQ(b->halfWidth, 10.0f);
    EXPECT_EQ(b->showText, 0);
    EXPECT_EQ(b->option2, 3);
    EXPECT_EQ(b->processControlChars, 1);
    EXPECT_EQ(b->inputMode, 2);
    ASSERT_NE(b->logo, nullptr);
    EXPECT_EQ(b->logo->verts.size(), 4);
    EXPECT_EQ(b->logo->layer, nullptr); // the barcode owns its logo's layer

    // In format 0 the logo is not read.
    auto *old = only<BarCodeShape>(readList("<Shape Type=\"BarCode\"><LogoPath Type=\"Path\">"
                                            "<V vx=\"0\" vy=\"0\"/><V vx=\"1\" vy=\"0\"/><P T=\"L\" p0=\"0\" p1=\"1\"/>"
                                            "</LogoPath></Shape>", "FormatVersion=\"0\""),
                                   ShapeType::BarCode);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->logo, nullptr);
}

TEST_F(ShapeReadTest, ModelListsInFormatOneOnly)
{
    // The face list holds two triangles, T with three vertex numbers and N with a normal. There
    // are only vertices 0 to 2, so the triangle that names 7 has to go while the other stays.
    const QByteArray element = "<Shape Type=\"Model\" AsWireframe=\"0\" Ppmm=\"9\"><XForm3d>2 0 0 0 2 0 0 0 2 1 2 3</XForm3d>"
                               "<Vert3List>V0 0 0V1 0 0V0 1 0</Vert3List><FaceList>T0 1 2N0 0 1T0 1 7N0 0 1</FaceList></Shape>";
    auto *m = only<ModelShape>(readList(element), ShapeType::Model);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->vertices.size(), 3);
    ASSERT_EQ(m->faces.size(), 1); // the face naming vertex 7 is dropped
    // The twelve numbers fill the matrix in order, nine for the axes and then the shift 1 2 3, so
    // entry 9 is the x shift.
    EXPECT_EQ(m->xform3d().m[9], 1.0f);
    EXPECT_EQ(m->xform3d().m[0], 2.0f);
    EXPECT_TRUE(m->asWireframe); // not read back
    // Ppmm is not read back either: the file says 9 and the shape keeps 4.
    EXPECT_EQ(m->ppmm, 4.0f);
    // The same element in a format-0 list still gives a model, but without geometry and with the
    // default matrix.
    auto *old = only<ModelShape>(readList(element, "FormatVersion=\"0\""), ShapeType::Model);
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->vertices.isEmpty());
    EXPECT_TRUE(old->faces.isEmpty());
    EXPECT_EQ(old->xform3d(), Matrix3());
}

TEST_F(ShapeReadTest, LinksResolveInEitherOrder)
{
    if (family.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    // Each shape has a number of its own and names the other one's. The link can only be made when
    // both exist.
    const QByteArray path = pathElement("ShapeID=\"3\" UsedByID=\"4\"");
    const QByteArray text = textElement("ShapeID=\"4\" PathID=\"3\"", family);
    // In one of the two orders a shape names a number that has not been read yet, so the reader
    // has to settle links after the shapes or as the partner turns up.
    for (const QByteArray &body : {path + text, text + path}) {
        ProjectDocument &doc = readList(body);
        const QList<Shape *> list = top(doc);
        ASSERT_EQ(list.size(), 2);
        Shape *p = list[0]->type() == ShapeType::Path ? list[0] : list[1];
        auto *t = static_cast<TextShape *>(list[0] == p ? list[1] : list[0]);
        EXPECT_EQ(t->path, p);
        EXPECT_EQ(p->usedBy, t);
        // Both sides carry a state flag next to the pointer; a link has to set the two pointers
        // and the two flags together.
        EXPECT_TRUE(p->flags.hasState(ShapeFlags::UsedByOther));
        EXPECT_TRUE(t->flags.hasState(ShapeFlags::UsesOther));
    }

    // Older pair numbers, either order; a third carrier of 7 relinks the first
    // and the table stays symmetric.
    const QByteArray oldText = textElement("UsesShape=\"7\"", family);
    // In the older form both shapes carry one shared number, and the attribute name tells which
    // side uses the other.
    const QByteArray oldPath = pathElement("UsedByShape=\"7\"");
    for (const QByteArray &body : {oldText + oldPath, oldPath + oldText}) {
        ProjectDocument &doc = readList(body);
        const QList<Shape *> list = top(doc);
        ASSERT_EQ(list.size(), 2);
        auto *t = static_cast<TextShape *>(list[0]->type() == ShapeType::Text ? list[0] : list[1]);
        Shape *p = list[0] == t ? list[1] : list[0];
        EXPECT_EQ(t->path, p);
        EXPECT_EQ(p->usedBy, t);
    }
    // Text and first path are linked through 7, then the second path arrives with the same number.
    // It takes the text over, and the first path must forget its user.
    ProjectDocument &three = readList(oldText + oldPath + pathElement("UsedByShape=\"7\""));
    const QList<Shape *> l = top(three);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(static_cast<TextShape *>(l[0])->path, l[2]);
    EXPECT_EQ(l[2]->usedBy, l[0]);
    EXPECT_EQ(l[1]->usedBy, nullptr);
    // Looking up a partner's partner must lead back to the start. An entry left for the replaced
    // path would fail: it would lead to the text, and the text leads to the last path.
    for (auto it = three.linkPairs.cbegin(); it != three.linkPairs.cend(); ++it)
        EXPECT_EQ(three.linkPairs.value(it.value()), it.key());
    EXPECT_FALSE(three.linkPairs.contains(l[1]));
}

TEST_F(ShapeReadTest, ArrayMembersResolveInEitherOrder)
{
    // Leaves out numRows and colSpace, which keep their defaults of 1 and 5, and gives incAmount a
    // word, which reads as 0.
    const QByteArray array = "<Shape Type=\"VirtualArray\" VArrayID=\"2\" numCols=\"3\" rowSpace=\"7.5\" colReverseDir=\"1\" "
                             "incVariableText=\"0\" incAmount=\"x\" randomSeed=\"9\"/>";
    const QByteArray members = "<Shape Type=\"Ellipse\" VArrayID=\"2\"/><Shape Type=\"Rect\" VArrayID=\"2\"/>"
                               "<Shape Type=\"Polygon\" VArrayID=\"2\"/><Shape Type=\"Star\" VArrayID=\"5\"/>";
    // The members come once before and once after their array, so neither side may rely on the
    // other having been read.
    for (const QByteArray &body : {members + array, array + members}) {
        ProjectDocument &doc = readList(body);
        ArrayShape *a = nullptr;
        QList<Shape *> expected;
        // Collects the members in file order, which is also the order the array must hold them in.
        // The star names array 5, which does not exist, and stays an ordinary shape.
        for (Shape *s : top(doc)) {
            if (s->type() == ShapeType::VirtualArray)
                a = static_cast<ArrayShape *>(s);
            else if (s->type() != ShapeType::Star)
                expected.append(s);
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->sourceShapes(), expected);
        EXPECT_EQ(a->settings.numCols, 3);
        EXPECT_EQ(a->settings.numRows, 1);
        EXPECT_EQ(a->settings.rowSpace, 7.5f);
        EXPECT_EQ(a->settings.colSpace, 5.0f);
        EXPECT_TRUE(a->settings.colReverseDir);
        EXPECT_FALSE(a->settings.incVariableText);
        EXPECT_EQ(a->settings.incAmount, 0);
        EXPECT_EQ(a->settings.randomSeed, 9);
    }
    // Without VArrayID the grid keeps its defaults; an empty VArrayID is array 0.
    ProjectDocument &doc = readList("<Shape Type=\"VirtualArray\" numCols=\"4\"/><Shape Type=\"Ellipse\" VArrayID=\"\"/>"
                                    "<Shape Type=\"VirtualArray\" VArrayID=\"0\"/>");
    const QList<Shape *> l = top(doc);
    ASSERT_EQ(l.size(), 3);
    // Without a VArrayID the grid attributes are not read at all: numCols="4" leaves the default
    // of 1.
    EXPECT_EQ(static_cast<ArrayShape *>(l[0])->settings.numCols, 1);
    EXPECT_TRUE(static_cast<ArrayShape *>(l[0])->sourceShapes().isEmpty());
    // The empty number of the ellipse reads as 0, so it belongs to the second array, which comes
    // after it and is numbered 0.
    EXPECT_EQ(static_cast<ArrayShape *>(l[2])->sourceShapes(), QList<Shape *>{l[1]});
}

TEST_F(ShapeReadTest, SharedListsByNumber)
{
    // The first path carries its lists and gives them numbers; the second has only the numbers and
    // a transform of its own.
    const QByteArray first = pathElement("VertID=\"0\" PrimID=\"1\"");
    const QByteArray second = "<Shape Type=\"Path\" VertID=\"0\" PrimID=\"1\"><XForm>1 0 0 1 5 5</XForm></Shape>";
    // Sharing off (paste): copies through the number maps.
    ProjectDocument &off = readList(first + second);
    QList<Shape *> l = top(off);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(static_cast<PathShape *>(l[1])->verts, static_cast<PathShape *>(l[0])->verts);
    EXPECT_EQ(static_cast<PathShape *>(l[1])->prims.size(), 4);

    // Sharing on: one data block for identical lists, whichever way they came.
    ProjectDocument &on = newDoc();
    // Sharing is switched on before the read, so lists go into the document's pools while they
    // arrive.
    on.setListSharing(true);
    appState().document = &on;
    QByteArray text = "<VantorShapes FormatVersion=\"1\">" + first + second + pathElement("") + "</VantorShapes>";
    QBuffer buf(&text);
    buf.open(QIODevice::ReadOnly);
    ASSERT_TRUE(on.ReadShapes(&buf, false));
    appState().document = nullptr;
    l = top(on);
    ASSERT_EQ(l.size(), 3);
    auto *a = static_cast<PathShape *>(l[0]);
    auto *b = static_cast<PathShape *>(l[1]);
    auto *c = static_cast<PathShape *>(l[2]);
    // Compares addresses and not contents. b got its vertices by number and c from a text of its
    // own, and both must end on the block of a.
    EXPECT_EQ(a->verts.constData(), b->verts.constData());
    EXPECT_EQ(a->verts.constData(), c->verts.constData());
    EXPECT_EQ(a->prims.constData(), b->prims.constData());
    // The pool is keyed by a digest of the contents, so three paths with equal vertices leave one
    // entry.
    EXPECT_EQ(on.vertPool.listsByDigest.size(), 1);

    // A PrimList of its own wins over PrimID.
    auto *own = only<PathShape>(readList("<Shape Type=\"Path\" PrimID=\"0\"><VertList>V0 0V1 1</VertList>"
                                         "<PrimList>L1 0</PrimList></Shape>"),
                                ShapeType::Path);
    ASSERT_NE(own, nullptr);
    // The list in the element runs from 1 to 0, which tells it apart from a plain line from 0 to
    // 1.
    EXPECT_EQ(own->prims, PrimList(QList<Prim>{Prim(0, 1, 0)}));
}

TEST_F(ShapeReadTest, BitmapsShareImagesBySourceHash)
{
    // The two readers are installed for the whole process and stay until TearDown removes them.
    // The lambda holds its own copy of the preferences, so it does not depend on this scope.
    BitmapPrefs bp;
    bp.present = true;
    BitmapShape::setPrefsReader([bp] { return bp; });
    ImageCache::setPreferenceReader([] { return true; });
    QImage img(4, 3, QImage::Format_Grayscale8);
    img.fill(128);
    QByteArray png;
    QBuffer pb(&png);
    pb.open(QIODevice::WriteOnly);
    img.save(&pb, "PNG");
    const QByteArray data = png.toBase64();

    ProjectDocument &doc = newDoc();
    appState().document = &doc;
    // Four cases of where a picture comes from: its own data under hash 0; no data, but a hash
    // already seen; a hash nobody has defined; and neither data nor hash. The file names lead
    // nowhere, so a picture cannot come from disk.
    QByteArray text = "<VantorShapes FormatVersion=\"1\">"
                      "<Shape Type=\"Bitmap\" W=\"8\" H=\"6\" Gamma=\"0.5\" Contrast=\"\" File=\"/nonexistent/a.png\" SourceHash=\"0\" Data=\"" + data + "\"/>"
                      "<Shape Type=\"Bitmap\" W=\"8\" H=\"6\" File=\"/nonexistent/a.png\" SourceHash=\"0\"/>"
                      "<Shape Type=\"Bitmap\" W=\"8\" H=\"6\" File=\"\" SourceHash=\"77\"/>"
                      "<Shape Type=\"Bitmap\" W=\"8\" H=\"6\" File=\"/nonexistent/b.png\"/>"
                      "</VantorShapes>";
    QBuffer buf(&text);
    buf.open(QIODevice::ReadOnly);
    ASSERT_TRUE(doc.ReadShapes(&buf, false));
    const QList<Shape *> l = top(doc);
    ASSERT_EQ(l.size(), 4);
    auto *first = static_cast<BitmapShape *>(l[0]);
    auto *second = static_cast<BitmapShape *>(l[1]);
    ASSERT_NE(first->sourceImage, nullptr);
    // The same object and not an equal copy: the second bitmap has no data and finds the picture
    // through its hash.
    EXPECT_EQ(first->sourceImage, second->sourceImage);
    EXPECT_EQ(first->halfWidth, 4.0f);
    EXPECT_EQ(first->gamma, 0.5f);
    // An empty attribute is still present and reads as 0.
    EXPECT_EQ(first->contrast, 0.0f);
    EXPECT_EQ(first->sourceFile, QStringLiteral("/nonexistent/a.png"));
    EXPECT_EQ(static_cast<BitmapShape *>(l[2])->sourceImage, nullptr); // hash never seen
    EXPECT_EQ(static_cast<BitmapShape *>(l[3])->sourceImage, nullptr);
    EXPECT_TRUE(prefs.useImageCache);

    // With the switch off the second bitmap copies the picture from the
    // reading document's own store; the switch comes back off.
    prefs.useImageCache = false;
    ProjectDocument &off = newDoc();
    appState().document = &off;
    QBuffer again(&text);
    again.open(QIODevice::ReadOnly);
    ASSERT_TRUE(off.ReadShapes(&again, false));
    EXPECT_FALSE(prefs.useImageCache);
    EXPECT_FALSE(off.imageCacheForcedOn);
    const QList<Shape *> o = top(off);
    ASSERT_EQ(o.size(), 4);
    auto *copy = static_cast<BitmapShape *>(o[1]);
    ASSERT_NE(copy->sourceImage, nullptr);
    // Size and one pixel are compared because this picture is a copy, where the first document
    // shared one object.
    EXPECT_EQ(copy->sourceImage->size(), QSize(4, 3));
    EXPECT_EQ(copy->sourceImage->pixelColor(1, 1), first->sourceImage->pixelColor(1, 1));
    // The shape pointers above dangle from here on.
    clearDocs();
}

TEST_F(ShapeReadTest, MistypedAndDanglingLinksAreRefused)
{
    if (family.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    // One list holds every kind of link that has to be turned down, so a refusal must not disturb
    // the links and shapes after it. All seven top-level shapes stay; only the links are missing.
    ProjectDocument &doc = readList(
        textElement("ShapeID=\"1\" PathID=\"2\"", family)          // follows a bitmap: refused
        + "<Shape Type=\"Bitmap\" ShapeID=\"2\" MaskID=\"2\"/>"    // its own mask: refused
        + "<Shape Type=\"Bitmap\" MaskID=\"99\"/>"                 // dangling
        + textElement("PathID=\"1\"", family)                      // follows a text: refused
        + "<Shape ShapeID=\"5\"><Children><Shape Type=\"Bitmap\" MaskID=\"5\"/></Children></Shape>" // its own group
        + "<Shape Type=\"Bitmap\" ShapeID=\"6\" MaskID=\"7\"/><Shape Type=\"Bitmap\" ShapeID=\"7\" MaskID=\"6\"/>");
    const QList<Shape *> l = top(doc);
    ASSERT_EQ(l.size(), 7);
    EXPECT_EQ(static_cast<TextShape *>(l[0])->path, nullptr);
    EXPECT_EQ(static_cast<BitmapShape *>(l[1])->maskShape, nullptr);
    EXPECT_EQ(static_cast<BitmapShape *>(l[2])->maskShape, nullptr);
    // The flag stays although number 99 was never found, so the flag alone does not prove that
    // there is a mask: the pointer has to be checked too.
    EXPECT_TRUE(l[2]->flags.hasState(ShapeFlags::UsesOther));
    EXPECT_EQ(static_cast<TextShape *>(l[3])->path, nullptr);
    // The mask would be the group that contains the bitmap itself, so the group's contents would
    // depend on the group.
    auto *inner = static_cast<BitmapShape *>(static_cast<GroupShape *>(l[4])->firstChild());
    EXPECT_EQ(inner->maskShape, nullptr);
    // Two images masking each other: the first link is made, the loop is not.
    auto *b6 = static_cast<BitmapShape *>(l[5]);
    auto *b7 = static_cast<BitmapShape *>(l[6]);
    EXPECT_EQ(b6->maskShape, b7);
    EXPECT_EQ(b7->maskShape, nullptr);
    for (Shape *s : l)
        EXPECT_NE(s->usedBy, s);
}

TEST_F(ShapeReadTest, HostileContentNeverCrashes)
{
    // root holds the attributes of the root element, shapes the expected number of top-level
    // shapes. An empty warning means that warnings are not checked for this row.
    struct Case { const char *name; QByteArray body; const char *root; QString warning; int shapes; };
    const QString badPrim = QStringLiteral("Error: prim uses bad vert index (line 1)");
    // Several rows turn on the order inside a path. Primitives are checked against the vertices
    // known at that point, so a PrimList before its VertList finds none and the path is dropped. A
    // later, shorter vertex list must also cut primitives that were valid before: L1 2 fits three
    // shared vertices but not the one that replaces them. Lists fetched by number are cut the same
    // way: five lines of a longer path come to a path with two vertices.
    const Case cases[] = {
        {"unknown type", "<Shape Type=\"Circle\"><XForm>1</XForm></Shape><Shape Type=\"Ellipse\"/>", "FormatVersion=\"1\"",
         QStringLiteral("bad shape type Circle in file at line 1"), 1},
        {"format-0 bad prim", "<Shape Type=\"Path\"><V vx=\"0\" vy=\"0\"/><V vx=\"1\" vy=\"0\"/>"
                              "<P T=\"L\" p0=\"0\" p1=\"2\"/><P T=\"L\" p0=\"-1\" p1=\"0\"/><P T=\"L\" p0=\"0\" p1=\"1\"/></Shape>",
         "FormatVersion=\"0\"", badPrim, 1},
        {"prims before verts", "<Shape Type=\"Path\"><PrimList>L0 1</PrimList><VertList>V0 0V1 1</VertList></Shape>",
         "FormatVersion=\"1\"", QString(), 0},
        {"PrimID of a longer path", pathElement("PrimID=\"0\"", "<VertList>V0 0V1 1V2 2V3 3V4 4</VertList><PrimList>LineClosed</PrimList>")
                                       + "<Shape Type=\"Path\" PrimID=\"0\"><VertList>V0 0V1 1</VertList></Shape>",
         "FormatVersion=\"1\"", QString(), 2},
        {"VertID replaced by a shorter list", pathElement("VertID=\"0\"", "<VertList>V0 0V1 1V2 2</VertList><PrimList>LineClosed</PrimList>")
                                               + "<Shape Type=\"Path\" VertID=\"0\"><PrimList>L1 2</PrimList><VertList>V0 0</VertList></Shape>",
         "FormatVersion=\"1\"", QString(), 1},
        {"non-finite numbers", "<Shape Type=\"Ellipse\" Rx=\"nan\" Ry=\"inf\" PowerScale=\"1e39\"><XForm>nan inf -inf 1 1e400 0</XForm>"
                               "<Tabs>nan,inf 1,2 </Tabs></Shape>"
                               "<Shape Type=\"Path\"><VertList>V1e39 nan c0x-1e99V1 1</VertList><PrimList>LineOpen</PrimList></Shape>",
         "FormatVersion=\"1\"", QString(), 2},
        {"huge counts", "<Shape Type=\"Polygon\" Rx=\"5\" Ry=\"5\" N=\"2147483647\" StartV=\"2147483647\"/>"
                        "<Shape Type=\"Star\" N=\"-2147483648\" Rx=\"1\" Ry=\"1\" Direction=\"1\"/>"
                        "<Shape Type=\"Path\"><VertList>V0 0V1 1</VertList><PrimList>L0 99999999999L0 1</PrimList></Shape>",
         "FormatVersion=\"1\"", QString(), 3},
        {"extreme parametric values", "<Shape Type=\"DualStar\" N=\"2000\" Rx=\"1e38\" Ry=\"1e38\" Bu=\"1e38\" Ra=\"1e38\" Ra2=\"-1e38\"/>",
         "FormatVersion=\"1\"", QString(), 1},
        {"overlong tokens", "<Shape Type=\"Path\"><VertList>V0 0V1 1V2 000000000000000000000000000000000000000000002</VertList>"
                            "<PrimList>LineOpen</PrimList></Shape>", "FormatVersion=\"1\"", QString(), 1},
        {"truncated", "<Shape Type=\"Group\"><Children><Shape Type=\"Ellipse\"/><Shape Type=\"Path\"><VertList>V0 0V1",
         "FormatVersion=\"1\"", QString(), 1},
        {"nested junk", "<Shape Type=\"Path\"><VertList>V0 0<b>x</b>V1 1</VertList><PrimList>L0 1</PrimList><Children><Shape/></Children></Shape>",
         "FormatVersion=\"1\"", QString(), 1},
        {"bad backup and logo", "<Shape Type=\"Text\" Font=\"x\" Str=\"a\"><BackupPath Type=\"Group\"/><BackupPath Type=\"Nope\"/></Shape>"
                                "<Shape Type=\"BarCode\"><LogoPath Type=\"Text\" PathID=\"1\"/><LogoPath Type=\"Group\" ShapeID=\"1\"/></Shape>",
         "FormatVersion=\"1\"", QStringLiteral("bad shape type Nope in file at line 1"), 2},
    };
    // A real picture for the row with the masks, so that both bitmaps have an image their mask
    // would apply to.
    QByteArray png;
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
        png = png.toBase64();
    }
    // 5000 open groups and not one end tag. The reader must stop at a depth of its own, report it
    // and still keep the outermost group.
    QByteArray deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<Shape><Children>";
    // Rows with content built at run time, and further cycles and huge grids, join the fixed table
    // here.
    QList<Case> all(std::begin(cases), std::end(cases));
    all.append({"deep nesting", deep, "FormatVersion=\"1\"",
                QStringLiteral("Shapes nested too deeply in file at line 1, skipped"), 1});
    all.append({"faces before a shorter vertex list",
                "<Shape Type=\"Model\"><Vert3List>V0 0 0V1 0 0V0 1 0</Vert3List><FaceList>T0 1 2N0 0 1</FaceList>"
                "<Vert3List>V0 0 0</Vert3List></Shape>", "FormatVersion=\"1\"", QString(), 1});
    all.append({"huge grid", "<Shape Type=\"VirtualArray\" VArrayID=\"0\" numCols=\"2147483647\" numRows=\"2147483647\"/>"
                             "<Shape Type=\"Ellipse\" Rx=\"1\" Ry=\"1\" VArrayID=\"0\"/>", "FormatVersion=\"1\"", QString(), 2});
    all.append({"arrays in each other's sources",
                "<Shape Type=\"Group\" VArrayID=\"1\"><Children><Shape Type=\"VirtualArray\" VArrayID=\"0\" numCols=\"2\"/>"
                "<Shape Type=\"Ellipse\" Rx=\"1\" Ry=\"1\"/></Children></Shape>"
                "<Shape Type=\"Group\" VArrayID=\"0\"><Children><Shape Type=\"VirtualArray\" VArrayID=\"1\" numCols=\"2\"/>"
                "<Shape Type=\"Ellipse\" Rx=\"1\" Ry=\"1\"/></Children></Shape>", "FormatVersion=\"1\"", QString(), 2});
    all.append({"images masked by each other's groups",
                "<Shape Type=\"Group\" ShapeID=\"1\"><Children><Shape Type=\"Bitmap\" W=\"4\" H=\"4\" MaskID=\"2\" Data=\"" + png + "\"/>"
                "<Shape Type=\"Ellipse\" Rx=\"1\" Ry=\"1\"/></Children></Shape>"
                "<Shape Type=\"Group\" ShapeID=\"2\"><Children><Shape Type=\"Bitmap\" W=\"4\" H=\"4\" MaskID=\"1\" Data=\"" + png + "\"/>"
                "<Shape Type=\"Ellipse\" Rx=\"1\" Ry=\"1\"/></Children></Shape>", "FormatVersion=\"1\"", QString(), 2});
    for (const Case &c : std::as_const(all)) {
        ProjectDocument &doc = newDoc();
        QByteArray text = "<VantorShapes " + QByteArray(c.root) + ">" + c.body;
        // These two rows have to end in mid-document, so the root is left open for them. A cut-off
        // list is still expected to return true with what was read before the end.
        if (QByteArray(c.name) != "truncated" && QByteArray(c.name) != "deep nesting")
            text += "</VantorShapes>";
        QBuffer buf(&text);
        buf.open(QIODevice::ReadOnly);
        EXPECT_TRUE(doc.ReadShapes(&buf, false)) << c.name;
        if (!c.warning.isEmpty()) {
            EXPECT_TRUE(doc.loadWarnings.contains(c.warning))
                << c.name << ": " << doc.loadWarnings.join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(top(doc).size(), c.shapes) << c.name;
        for (Shape *s : doc.allShapes(true)) {
            if (s->type() == ShapeType::Path) {
                auto *p = static_cast<PathShape *>(s);
                // The main rule for the geometry: each primitive names two existing vertices,
                // whatever the file said. Code that draws or measures paths can index without
                // checking only while this holds.
                for (const Prim &q : std::as_const(p->prims)) {
                    EXPECT_TRUE(q.start >= 0 && q.start < p->verts.size() && q.end >= 0 && q.end < p->verts.size()) << c.name;
                }
                // Numbers such as nan or 1e39, which does not fit a float, must have been replaced
                // on reading.
                for (const Vert &v : std::as_const(p->verts))
                    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.c0x)) << c.name;
            }
            EXPECT_TRUE(std::isfinite(s->transform.a) && std::isfinite(s->transform.e)) << c.name;
            EXPECT_TRUE(std::isfinite(s->powerScale)) << c.name;
            if (s->type() == ShapeType::Model) {
                for (const Face &f : static_cast<ModelShape *>(s)->faces) {
                    for (int32_t i : f.indices)
                        EXPECT_LT(i, static_cast<ModelShape *>(s)->vertices.size()) << c.name;
                }
            }
            // The result is not used. The call makes each shape work out its geometry, which has
            // to come to an end even for two thousand million sides, an enormous grid, or arrays
            // and masks that contain each other.
            s->bounds();
        }
    }
}

TEST_F(ShapeReadTest, ShapeListRoots)
{
    struct Case { const char *text; bool ok; };
    // Shape lists and whole projects are both accepted, under either of two names. The comparison
    // minds the case, and a foreign root or empty input fails.
    const Case cases[] = {
        {"<VantorShapes/>", true}, {"<QuiveraShapes/>", true}, {"<VantorProject/>", true},
        {"<QuiveraProject FormatVersion=\"1\">" "<Shape Type=\"Ellipse\"/></QuiveraProject>", true},
        {"<vantorshapes/>", false}, {"<Drawing/>", false}, {"", false},
    };
    for (const Case &c : cases) {
        ProjectDocument &doc = newDoc();
        QByteArray text(c.text);
        QBuffer buf(&text);
        buf.open(QIODevice::ReadOnly);
        EXPECT_EQ(doc.ReadShapes(&buf, false), c.ok) << c.text;
    }
    // Each round added one document, so index 3 is the fourth row, the one with an ellipse and a
    // format version.
    EXPECT_EQ(top(*docs[3]).size(), 1);
    EXPECT_EQ(docs[3]->formatVersion, 1);
}

TEST_F(ShapeReadTest, TextMirrorCompensation)
{
    if (family.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    prefs.mirrorX = false;
    // The file was made with x mirrored and the preferences are not, so free text has to be turned
    // over in x to look as it did. The switches are written as "True" and "false", so the case of
    // the word must not matter.
    ProjectDocument &doc = readList(
        "<Shape Type=\"Path\" ShapeID=\"1\">" + kSquare + "</Shape>"
        + "<Shape Type=\"Text\" Font=\"" + family.toUtf8() + "\" Str=\"A\" Bend=\"1\" BendPX=\"3\" BendPY=\"4\"><XForm>1 0 0 1 10 20</XForm></Shape>"
        + "<Shape Type=\"Text\" Font=\"" + family.toUtf8() + "\" Str=\"B\" PathID=\"1\"><XForm>1 0 0 1 10 20</XForm></Shape>",
        "FormatVersion=\"1\" MirrorX=\"True\" MirrorY=\"false\"");
    const QList<Shape *> l = top(doc);
    ASSERT_EQ(l.size(), 3);
    auto *free = static_cast<TextShape *>(l[1]);
    // The mirror goes in front of the shape's own matrix, and the bend point moves with it: (3, 4)
    // becomes (-3, 4).
    EXPECT_EQ(free->transform, Matrix2(-1, 0, 0, 1, 0, 0) * Matrix2(1, 0, 0, 1, 10, 20));
    EXPECT_EQ(free->bendPoint, Point2(-3, 4));
    // Text that follows a path keeps its matrix.
    EXPECT_EQ(static_cast<TextShape *>(l[2])->transform, Matrix2(1, 0, 0, 1, 10, 20));
}

TEST_F(ShapeReadTest, EmptyImageDataOpensTheFileOnlyWhenAProjectIsOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("pic.png"));
    QImage img(5, 5, QImage::Format_Grayscale8);
    img.fill(40);
    ASSERT_TRUE(img.save(file, "PNG"));
    // The first bitmap has an empty Data attribute, the second none at all. Only the empty one
    // asks for the picture to be read from the file, and only on the way through load().
    const QByteArray element = "<Shape Type=\"Bitmap\" W=\"5\" H=\"5\" File=\"" + file.toUtf8() + "\" Data=\"\"/>"
                               "<Shape Type=\"Bitmap\" W=\"5\" H=\"5\" File=\"" + file.toUtf8() + "\"/>";
    ProjectDocument &opened = loadProject(element, "FormatVersion=\"1\"");
    QList<Shape *> l = top(opened);
    ASSERT_EQ(l.size(), 2);
    EXPECT_NE(static_cast<BitmapShape *>(l[0])->sourceImage, nullptr);
    EXPECT_EQ(static_cast<BitmapShape *>(l[1])->sourceImage, nullptr); // no Data: the file is not read

    // A pasted or imported list comes from outside and names no local files.
    l = top(readList(element));
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(static_cast<BitmapShape *>(l[0])->sourceImage, nullptr);
}

// Both roles with the same number would pair the shape with itself. Nothing may stay behind in the
// pair table either, which TearDown checks.
TEST_F(ShapeReadTest, OnePairNumberOnOneShapeLinksNothing)
{
    ProjectDocument &doc = readList(pathElement("UsedByShape=\"4\" UsesShape=\"4\""));
    const QList<Shape *> l = top(doc);
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(doc.linkPairs.isEmpty());
    EXPECT_EQ(l[0]->usedBy, nullptr);
}

// ---- round trips through the writer ----

namespace {

// Adds the writer to the reading fixture. The parameter is the file format, 0 or 1, and is handed
// to save() unchanged. It is available only in tests declared with TEST_P.
class ShapeRoundTripTest : public ShapeReadTest, public ::testing::WithParamInterface<int>
{
protected:
    // Bitmaps ask for their preferences through an installed function, so one with present set is
    // given here; the base class removes it again.
    void SetUp() override
    {
        ShapeReadTest::SetUp();
        installShapeFileWriter();
        BitmapPrefs bp;
        bp.present = true;
        BitmapShape::setPrefsReader([bp] { return bp; });
        ImageCache::setPreferenceReader([] { return true; });
    }

    // Saves src as a project of the format and reads it into a new document
    // with list sharing on, as the main window opens files.
    ProjectDocument &roundTrip(ProjectDocument &src, int format)
    {
        // The text is kept in lastText, so a test can count elements in it. On return the loaded
        // document is still the current one, so callers have to clear the pointer or the documents
        // when they are done. Source and copy live side by side in the fixture, and their shapes
        // can be compared.
        QByteArray text;
        QBuffer out(&text);
        out.open(QIODevice::WriteOnly);
        appState().document = &src;
        EXPECT_TRUE(src.save(&out, uint32_t(format), QStringLiteral("Laser")));
        ProjectDocument &back = newDoc();
        back.setListSharing(true);
        QBuffer in(&text);
        in.open(QIODevice::ReadOnly);
        appState().document = &back;
        EXPECT_TRUE(back.load(&in));
        EXPECT_TRUE(back.loadWarnings.isEmpty()) << back.loadWarnings.join(QLatin1Char('\n')).toStdString();
        lastText = text;
        return back;
    }

    // The tolerance grows with the value: at 300 it is 0.00006. Below 5 the fixed floor of
    // 0.000001 takes over, since a relative limit would shrink to nothing near zero.
    static void expectClose(float a, float b, const char *what)
    {
        // Coordinates are written with 8 significant digits.
        EXPECT_NEAR(a, b, std::max(1e-6f, std::fabs(b) * 2e-7f)) << what;
    }

    // A different length ends only this helper, not the calling test, but it keeps the loop from
    // reading past the shorter list. Of the flag, the low byte is compared.
    static void expectSameVerts(const QList<Vert> &a, const QList<Vert> &b)
    {
        ASSERT_EQ(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            expectClose(a[i].x, b[i].x, "x");
            expectClose(a[i].y, b[i].y, "y");
            expectClose(a[i].c0x, b[i].c0x, "c0x");
            expectClose(a[i].c0y, b[i].c0y, "c0y");
            expectClose(a[i].c1x, b[i].c1x, "c1x");
            expectClose(a[i].c1y, b[i].c1y, "c1y");
            EXPECT_EQ(uint8_t(a[i].flag), uint8_t(b[i].flag));
        }
    }

    // Makes an open chain of n vertices and n - 1 primitives, lines and curves in turn: with n = 5
    // the lines are 0-1 and 2-3, the curves 1-2 and 3-4. Some control values are exactly 1 or 0
    // and others very small, so the writer meets both short and long numbers. The caller owns the
    // path until it is added to a document.
    static PathShape *randomPath(QRandomGenerator &rng, int n)
    {
        auto *p = new PathShape;
        for (int i = 0; i < n; ++i) {
            Vert v(float(rng.generateDouble() * 600.0 - 300.0), float(rng.generateDouble() * 400.0));
            v.c0x = float(rng.generateDouble() * 10.0);
            v.c0y = float(rng.generateDouble() * -10.0);
            v.c1x = i % 3 == 0 ? 1.0f : float(rng.generateDouble());
            v.c1y = i % 4 == 0 ? 0.0f : float(rng.generateDouble() * 1e-3);
            v.flag = i % 2;
            p->verts.append(v);
        }
        for (int i = 0; i + 1 < n; ++i)
            p->prims.append(Prim(i % 2 ? Prim::Cubic : Prim::Line, i, i + 1));
        return p;
    }

    QByteArray lastText;
};

} // namespace

// Builds one document with each shape type and the links between them, sends it through the format
// under test and compares shape by shape. Most numbers have an exact binary form with few digits,
// so they can be compared with ==; the random paths use a tolerance.
TEST_P(ShapeRoundTripTest, EveryTypeReadsBackAsWritten)
{
    if (family.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const int format = GetParam();
    ProjectDocument &src = newDoc();
    src.setListSharing(true);
    appState().document = &src;
    // A fixed seed gives the same paths on each run and for both formats.
    QRandomGenerator rng(7);

    PathShape *path = randomPath(rng, 40);
    path->layer = appState().defaultVectorCuts.at(3);
    path->cutOrder = 2;
    path->powerScale = 0.5f;
    path->setLocked(true);
    path->transform = Matrix2(1.5f, 0.25f, -0.25f, 1.5f, 10.5f, -3.75f);
    path->setTabs({Point2(1.5f, 2.0f), Point2(3.25f, 4.0f)}, true);
    src.addShape(path, true);
    // The twin gets lists with the same contents, and the two calls below let both paths take them
    // from the pools. That gives the writer one shared block to write once.
    PathShape *twin = new PathShape;
    twin->verts = VertList(path->verts.data());
    twin->prims = PrimList(path->prims.data());
    src.addShape(twin, true);
    src.sharePathLists(path);
    src.sharePathLists(twin);

    auto *ellipse = new EllipseShape;
    ellipse->radiusX = 12.5f;
    ellipse->radiusY = 7.25f;
    ellipse->layer = appState().defaultVectorCuts.at(30);
    auto *rect = new RectShape;
    rect->halfWidth = 10.0f;
    rect->halfHeight = 5.0f;
    rect->cornerRadius = 1.5f;
    auto *poly = new PolygonShape;
    poly->radiusX = poly->radiusY = 8.0f;
    poly->sides = 7;
    auto *star = new StarShape;
    star->radiusX = 4.0f;
    star->radiusY = 5.0f;
    star->points = 6;
    star->bulge = 0.125f;
    star->ratio = 0.375f;
    auto *dual = new DualStarShape;
    dual->radiusX = dual->radiusY = 6.0f;
    dual->points = 9;
    dual->ratio = 0.5f;
    dual->ratio2 = 0.75f;
    auto *group = new GroupShape;
    group->addChild(rect, false);
    group->addChild(poly, false);
    rect->setLocked(true); // not written inside a group
    // The order of the addShape() calls here and below decides the positions used in the checks
    // after the round trip.
    for (Shape *s : QList<Shape *>{ellipse, group, star, dual})
        src.addShape(s, true);

    auto *text = new TextShape;
    text->font = fontRegistry().systemFont(family);
    text->setText(QStringLiteral("Round & trip"));
    text->height = 6.5f;
    text->letterSpacing = 2.0f;
    text->alignH = 1;
    text->bold = 1;
    text->variableMode = 3;
    text->variableOffset = 2;
    text->maxWidth = 40.0f;
    text->squeezeText = 0;
    text->layer = appState().defaultVectorCuts.at(1);
    PathShape *followed = randomPath(rng, 5);
    // The link is made by hand, so both pointers and both flags are set here, as the reader does
    // for a linked pair.
    text->path = followed;
    text->flags.setState(ShapeFlags::UsesOther);
    followed->usedBy = text;
    followed->flags.setState(ShapeFlags::UsedByOther);
    src.addShape(followed, true);
    src.addShape(text, true);

    QImage img(6, 4, QImage::Format_Grayscale8);
    // Each pixel gets a value of its own, up to 5 * 40 + 3 = 203, which still fits a byte. Swapped
    // or shifted pixels would therefore show.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            img.scanLine(y)[x] = uchar(x * 40 + y);
    auto *bmp = new BitmapShape;
    ASSERT_TRUE(bmp->setImage(img, false, false, true));
    bmp->shareSourceImage();
    bmp->halfWidth = 3.0f;
    bmp->halfHeight = 2.0f;
    bmp->gamma = 1.25f;
    bmp->enhanceRadius = 2;
    bmp->layer = appState().defaultImageCuts.at(4);
    // The copy is taken before the mask is set, so the second bitmap shares the picture and has no
    // mask.
    BitmapShape *bmp2 = bmp->clone();
    PathShape *mask = randomPath(rng, 4);
    bmp->maskShape = mask;
    bmp->flags.setState(ShapeFlags::UsesOther);
    mask->usedBy = bmp;
    mask->flags.setState(ShapeFlags::UsedByOther);
    src.addShape(bmp, true);
    src.addShape(bmp2, true);
    src.addShape(mask, true);

    auto *barcode = new BarCodeShape;
    barcode->content = QByteArray("h\xc3\xa9llo");
    barcode->halfWidth = barcode->halfHeight = 10.0f;
    barcode->symbology = 58;
    barcode->option1 = 2;
    barcode->variableMode = 1;
    barcode->variableOffset = 4;
    src.addShape(barcode, true);

    auto *model = new ModelShape;
    model->vertices = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0.5f), Point3(1, 1, 1)};
    Face f1;
    f1.indices = {0, 1, 2};
    f1.normal = Point3(0, 0, 1);
    Face f2;
    // Four corners next to the three of the first face: the list has to carry faces of different
    // lengths.
    f2.indices = {1, 3, 2, 0};
    f2.normal = Point3(0, -1, 0);
    model->faces = {f1, f2};
    Matrix3 m3;
    m3.m[9] = 2.5f;
    model->setXForm3d(m3);
    src.addShape(model, true);

    auto *array = new ArrayShape;
    array->settings.numCols = 3;
    array->settings.numRows = 2;
    array->settings.colSpace = 2.5f;
    array->settings.randomSeed = 11;
    array->settings.incVariableText = false;
    auto *source = new EllipseShape;
    source->radiusX = source->radiusY = 1.0f;
    src.addShape(source, true);
    src.addShape(array, true);
    // Both shapes are already in the document when the ellipse becomes the source of the array.
    array->addSourceShapes({source});

    // Positions in both lists: 0 path, 1 twin, 2 ellipse, 3 group, 4 star, 5 dual star, 6 followed
    // path, 7 text, 8 and 9 bitmaps, 10 mask, 11 barcode, 12 model, 13 array source, 14 array.
    ProjectDocument &back = roundTrip(src, format);
    const QList<Shape *> a = top(src);
    const QList<Shape *> b = top(back);
    ASSERT_EQ(b.size(), a.size()) << lastText.toStdString();
    for (qsizetype i = 0; i < a.size(); ++i) {
        ASSERT_EQ(b[i]->type(), a[i]->type()) << i;
        // A shape saved without a layer comes back on layer 0 of its table, the image table for
        // bitmaps and the vector table for the rest. Arrays alone come back without one.
        CutSetting *layer = a[i]->layer ? a[i]->layer
                            : a[i]->type() == ShapeType::Bitmap ? appState().defaultImageCuts.at(0)
                                                                : appState().defaultVectorCuts.at(0);
        EXPECT_EQ(b[i]->layer, a[i]->type() == ShapeType::VirtualArray ? nullptr : layer) << i;
        EXPECT_EQ(b[i]->cutOrder, a[i]->cutOrder) << i;
        EXPECT_FLOAT_EQ(b[i]->powerScale, a[i]->powerScale) << i;
        EXPECT_EQ(b[i]->isLocked(), a[i]->isLocked()) << i;
        EXPECT_EQ(b[i]->transform, a[i]->transform) << i;
    }

    auto *p = static_cast<PathShape *>(b[0]);
    expectSameVerts(p->verts, path->verts);
    EXPECT_EQ(p->prims, path->prims);
    EXPECT_EQ(p->primaryTabs, path->primaryTabs);
    EXPECT_TRUE(p->activeTabsManual());
    auto *t2 = static_cast<PathShape *>(b[1]);
    EXPECT_EQ(t2->verts.constData(), p->verts.constData()) << "identical lists share one block";
    if (format == 1) {
        // path and twin share one text; the followed path, the mask and the
        // text's backup path carry their own.
        EXPECT_EQ(lastText.count("<VertList>"), 4);
    }

    auto *e = static_cast<EllipseShape *>(b[2]);
    EXPECT_EQ(e->radiusX, 12.5f);
    EXPECT_EQ(e->radiusY, 7.25f);
    auto *g = static_cast<GroupShape *>(b[3]);
    auto *r = static_cast<RectShape *>(g->firstChild());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->halfWidth, 10.0f);
    EXPECT_EQ(r->halfHeight, 5.0f);
    EXPECT_EQ(r->cornerRadius, 1.5f);
    EXPECT_FALSE(r->isLocked());
    // The second child of the group, so the order of the children has survived as well.
    auto *pg = static_cast<PolygonShape *>(GroupShape::nextSibling(r));
    ASSERT_NE(pg, nullptr);
    EXPECT_EQ(pg->sides, 7);
    auto *s = static_cast<StarShape *>(b[4]);
    EXPECT_EQ(s->points, 6);
    EXPECT_EQ(s->bulge, 0.125f);
    EXPECT_EQ(s->ratio, 0.375f);
    auto *d = static_cast<DualStarShape *>(b[5]);
    EXPECT_EQ(d->points, 9);
    EXPECT_EQ(d->ratio2, 0.75f);

    auto *fp = static_cast<PathShape *>(b[6]);
    expectSameVerts(fp->verts, followed->verts);
    auto *t = static_cast<TextShape *>(b[7]);
    EXPECT_EQ(t->path, fp);
    EXPECT_EQ(fp->usedBy, t);
    EXPECT_EQ(t->text, text->text);
    // The case of the family name may change on the way, so both sides are lowered first.
    EXPECT_EQ(t->font.family.toLower(), family.toLower());
    EXPECT_EQ(t->height, 6.5f);
    EXPECT_EQ(t->letterSpacing, 2.0f);
    EXPECT_EQ(t->alignH, 1);
    EXPECT_EQ(t->bold, 1);
    EXPECT_EQ(t->weld, text->weld);
    EXPECT_EQ(t->variableMode, 3);
    EXPECT_EQ(t->variableOffset, 2);
    EXPECT_EQ(t->maxWidth, 40.0f);
    EXPECT_EQ(t->squeezeText, 0);
    EXPECT_EQ(t->oldWidth, 0);
    EXPECT_EQ(t->oldCentering, 0);
    // The source text had no backup path set by hand; saving adds one, which serves when the font
    // is missing on another system.
    EXPECT_NE(t->backupPath, nullptr);

    auto *bb = static_cast<BitmapShape *>(b[8]);
    auto *bb2 = static_cast<BitmapShape *>(b[9]);
    ASSERT_NE(bb->sourceImage, nullptr);
    EXPECT_EQ(bb->sourceImage->size(), img.size());
    EXPECT_EQ(bb->sourceImage->pixelColor(5, 3), bmp->sourceImage->pixelColor(5, 3));
    // One picture object for both bitmaps, although only one of them had a mask.
    EXPECT_EQ(bb2->sourceImage, bb->sourceImage);
    EXPECT_EQ(bb->halfWidth, 3.0f);
    EXPECT_EQ(bb->gamma, 1.25f);
    EXPECT_EQ(bb->enhanceRadius, 2);
    EXPECT_EQ(bb->maskShape, b[10]);
    EXPECT_EQ(b[10]->usedBy, bb);
    // Format 1 stores a shared picture once and refers to it; format 0 stores it with each of the
    // two bitmaps.
    EXPECT_EQ(lastText.count("Data="), format == 1 ? 1 : 2);

    auto *bc = static_cast<BarCodeShape *>(b[11]);
    EXPECT_EQ(bc->content, barcode->content);
    EXPECT_EQ(bc->halfWidth, 10.0f);
    EXPECT_EQ(bc->symbology, 58);
    EXPECT_EQ(bc->option1, 2);
    EXPECT_EQ(bc->variableMode, 1);
    EXPECT_EQ(bc->variableOffset, 4);

    auto *mo = static_cast<ModelShape *>(b[12]);
    if (format == 1) {
        // The coordinates are 0, 1 and 0.5, so they come back exactly and need no tolerance.
        EXPECT_EQ(mo->vertices, model->vertices);
        ASSERT_EQ(mo->faces.size(), 2);
        EXPECT_EQ(mo->faces[1].indices, f2.indices);
        EXPECT_EQ(mo->faces[1].normal, f2.normal);
        EXPECT_EQ(mo->xform3d(), m3);
    } else {
        EXPECT_TRUE(mo->vertices.isEmpty()); // format 0 carries no 3-D lists
    }

    auto *ar = static_cast<ArrayShape *>(b[14]);
    EXPECT_EQ(ar->sourceShapes(), QList<Shape *>{b[13]});
    EXPECT_EQ(ar->settings.numCols, 3);
    EXPECT_EQ(ar->settings.numRows, 2);
    EXPECT_EQ(ar->settings.colSpace, 2.5f);
    EXPECT_EQ(ar->settings.randomSeed, 11);
    EXPECT_FALSE(ar->settings.incVariableText);

    // Links are cleared before the documents go.
    for (ProjectDocument *doc : {&src, &back}) {
        for (Shape *x : doc->allShapes(true)) {
            setLinkedShape(x, nullptr);
            x->usedBy = nullptr;
        }
    }
    clearDocs();
}

// Runs the parametrised test once per file format.
INSTANTIATE_TEST_SUITE_P(BothFormats, ShapeRoundTripTest, ::testing::Values(0, 1));

TEST_F(ShapeReadTest, PastedShapeListReadsBack)
{
    // The base fixture installs only the reading side, so the writer is added here.
    installShapeFileWriter();
    ProjectDocument &src = newDoc();
    src.formatVersion = 1;
    appState().document = &src;
    auto *e = new EllipseShape;
    e->radiusX = 3.0f;
    e->radiusY = 2.0f;
    e->layer = appState().defaultVectorCuts.at(5);
    src.addShape(e, false);
    auto *empty = new PathShape; // no primitives: still written when passed directly
    empty->verts.append(Vert(1, 1));
    src.addShape(empty, false);
    QByteArray text;
    QBuffer out(&text);
    out.open(QIODevice::WriteOnly);
    // The shapes are passed as a list, as for a copy of a selection, and the root is that of a
    // shape list and not of a project.
    ASSERT_TRUE(src.writeShapes(&out, {e, empty}));
    ASSERT_TRUE(text.contains("<VantorShapes"));
    ProjectDocument &paste = newDoc();
    QBuffer in(&text);
    in.open(QIODevice::ReadOnly);
    // The source is still the current document while the other one reads, so the reader must not
    // confuse the two.
    ASSERT_TRUE(paste.ReadShapes(&in, false));
    auto *back = only<EllipseShape>(paste, ShapeType::Ellipse); // the empty path is dropped
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->radiusX, 3.0f);
    EXPECT_EQ(layerOf(back), 5);
    EXPECT_EQ(paste.formatVersion, 1);
    appState().document = nullptr;
}

TEST_F(ShapeReadTest, ProjectLoadKeepsWhatItReadFromAHostileFile)
{
    // One good ellipse, an unknown type, a path whose primitive names vertex 3 of one, and a
    // rectangle cut off inside an end tag. The closing root that the helper adds then lands in
    // broken markup and causes a stream error. The load still has to succeed with what it got.
    ProjectDocument &doc = loadProject("<Shape Type=\"Ellipse\" Rx=\"2\"/><Shape Type=\"Blob\"/>"
                                       "<Shape Type=\"Path\"><V vx=\"0\" vy=\"0\"/><P T=\"L\" p0=\"0\" p1=\"3\"/></Shape>"
                                       "<Shape Type=\"Rect\" W=\"2\"><XForm>1 0 0 1 0 0</XF",
                                       "AppVersion=\"2.0.02\" FormatVersion=\"0\"");
    const QList<Shape *> l = top(doc);
    // At least one: whether the half-read rectangle stays is left open.
    ASSERT_GE(l.size(), 1);
    EXPECT_EQ(l[0]->type(), ShapeType::Ellipse);
    EXPECT_TRUE(doc.loadWarnings.contains(QStringLiteral("bad shape type Blob in file at line 1")));
    EXPECT_TRUE(doc.loadWarnings.contains(QStringLiteral("Error: prim uses bad vert index (line 1)")));
    bool streamError = false;
    // The text of the stream error comes from the XML library, so only the ending with the line is
    // compared.
    for (const QString &w : std::as_const(doc.loadWarnings))
        streamError = streamError || w.endsWith(QStringLiteral("(line 1?)"));
    EXPECT_TRUE(streamError) << doc.loadWarnings.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(pendingShapePairs().isEmpty());
}

namespace {

// What the shape reader made of a path element before it read texts in
// place: readElementText, the lists from its UTF-8 bytes, the transform and
// tab items through QString::toFloat.
struct PlainPath
{
    bool kept = false;
    QList<Vert> verts;
    QList<Prim> prims;
    float xform[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    QList<Point2> tabs;
};

// The reference for the comparison below, written for plainness and not for speed. It walks the
// children of each element in file order; a repeated list replaces the earlier one, and primitives
// are read against the vertices known so far, so a PrimList that comes first sees none.
QList<PlainPath> plainPaths(const QByteArray &document)
{
    QList<PlainPath> out;
    QXmlStreamReader r(document);
    r.readNextStartElement();
    while (r.readNextStartElement()) {
        PlainPath p;
        while (r.readNextStartElement()) {
            const QString name = r.name().toString();
            // Joins text, references and CDATA into one string and leaves out child elements with
            // their contents.
            const QString text = r.readElementText(QXmlStreamReader::SkipChildElements);
            if (name == QLatin1String("VertList")) {
                p.verts.clear();
                plain::parseVertList(QByteArrayView(text.toUtf8()), p.verts);
            } else if (name == QLatin1String("PrimList")) {
                p.prims.clear();
                plain::parsePrimList(QByteArrayView(text.toUtf8()), int(p.verts.size()), p.prims);
            } else if (name == QLatin1String("XForm")) {
                const QStringList items = text.split(QLatin1Char(' '));
                float m[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
                // Missing items keep the values of the identity matrix and items past the sixth
                // are ignored: "2 0 0" changes only the first three.
                for (int i = 0; i < 6 && i < items.size(); ++i)
                    m[i] = plain::itemFloat(items.at(i));
                std::copy(m, m + 6, p.xform);
            } else if (name == QLatin1String("Tabs")) {
                p.tabs.clear();
                for (const QString &item : text.split(QLatin1Char(' '))) {
                    // Only items of exactly two parts count: "1,2" is a tab, "7" and "3,4,5" are
                    // not.
                    const QStringList parts = item.split(QLatin1Char(','));
                    if (!item.isEmpty() && parts.size() == 2)
                        p.tabs.append(Point2(plain::itemFloat(parts[0]), plain::itemFloat(parts[1])));
                }
            }
        }
        // The same condition under which the real reader keeps a path, so the two lists can be
        // compared by position.
        p.kept = !p.verts.isEmpty() && !p.prims.isEmpty();
        if (p.kept)
            out.append(p);
    }
    return out;
}

// Compares bits and not values: 0 and -0 differ, and a NaN equals itself. A reader that rounds the
// last digit another way is caught.
bool sameFloat(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// A geometry text the way the writer makes it, or broken up by the forms
// XML allows inside element text: references, comments, CDATA, a child.
QByteArray xmlText(const QString &text, QRandomGenerator &rng)
{
    // About one character in ten is written in an unusual form, four of forty draws. V can come
    // out as &#86;, behind a comment or inside CDATA. The child element adds text that both
    // readers have to skip. The loop goes by QChar, so the text must not hold surrogate pairs,
    // which would be cut in two.
    QByteArray out;
    for (QChar c : text) {
        const QByteArray unit = QString(c).toUtf8();
        switch (rng.bounded(40)) {
        case 0:
            out += "&#" + QByteArray::number(c.unicode()) + ";";
            break;
        case 1:
            out += "<!--x-->" + unit;
            break;
        case 2:
            out += "<![CDATA[" + unit + "]]>";
            break;
        case 3:
            out += "<Skip>V9 9</Skip>" + unit;
            break;
        default:
            // Hex 26 is the ampersand. It and the less-than sign must be escaped, or the document
            // would not be well-formed.
            out += unit.toHex() == "26" ? QByteArray("&amp;") : unit == "<" ? QByteArray("&lt;") : unit;
        }
    }
    return out;
}

// Random text from the given characters, from empty up to maxLength - 1 long, because the bound is
// exclusive. Most results are malformed as numbers, which is the use of it. maxLength and the
// alphabet must not be empty.
QString itemsText(QRandomGenerator &rng, const char *alphabet, int maxLength)
{
    QString s;
    const int n = int(rng.bounded(maxLength));
    const int size = int(std::strlen(alphabet));
    for (int i = 0; i < n; ++i)
        s.append(QLatin1Char(alphabet[rng.bounded(size)]));
    return s;
}

} // namespace

TEST_F(ShapeReadTest, GeometryTextsReadAsThePlainReaderReadsThem)
{
    QRandomGenerator rng(5130);
    QByteArray document = "<VantorShapes FormatVersion=\"1\">";
    for (int i = 0; i < 300; ++i) {
        QList<Vert> verts;
        // From 0 to 11 vertices. Empty lists are wanted too: both readers have to drop those
        // paths.
        const int n = int(rng.bounded(0, 12));
        for (int k = 0; k < n; ++k) {
            // Sevenths and ninths have no short decimal or binary form, so the texts carry long
            // numbers where rounding matters.
            Vert v(float(rng.bounded(20000)) / 7.0f - 1000.0f, float(rng.bounded(20000)) / 9.0f);
            v.c1x = rng.bounded(2) ? v.x * 0.5f : 0.0f;
            verts.append(v);
        }
        QString vertText = geometrylist::encodeVertList(verts);
        // Each fourth text gets a foreign piece at a random place, the very end included: an
        // exponent, a number without a leading zero, an odd token and a character outside ASCII.
        // It may cut a number in two, and both readers must cut it alike.
        if (i % 4 == 0)
            vertText.insert(int(rng.bounded(int(vertText.size()) + 1)), QStringLiteral(" 1e3V-.5 2c0y\u00e9"));
        // Each fifth path gets random primitives, many of them with numbers of missing vertices;
        // the others use the short word.
        const QString primText = i % 5 ? QStringLiteral("LineClosed") : itemsText(rng, "LB 0123", 20);
        const QString xform = itemsText(rng, "0123456789 .-e", 40);
        const QString tabs = itemsText(rng, "0123456789 ,.-", 30);
        document += "<Shape Type=\"Path\"><XForm>" + xmlText(xform, rng) + "</XForm><Tabs>" + xmlText(tabs, rng)
                    + "</Tabs><VertList>" + xmlText(vertText, rng) + "</VertList><PrimList>" + xmlText(primText, rng)
                    + "</PrimList></Shape>";
    }
    document += "</VantorShapes>";

    // The reference reads the same bytes first. An equal count means that both readers dropped the
    // same paths, and only then do the positions match.
    const QList<PlainPath> expected = plainPaths(document);
    QBuffer buf(&document);
    buf.open(QIODevice::ReadOnly);
    ProjectDocument &doc = newDoc();
    ASSERT_TRUE(doc.ReadShapes(&buf, false));
    const QList<Shape *> read = top(doc);
    ASSERT_EQ(read.size(), expected.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        ASSERT_EQ(read[i]->type(), ShapeType::Path);
        const auto *path = static_cast<PathShape *>(read[i]);
        const PlainPath &e = expected[i];
        ASSERT_EQ(path->verts.size(), e.verts.size()) << i;
        for (qsizetype k = 0; k < e.verts.size(); ++k) {
            const Vert &a = path->verts[k];
            const Vert &b = e.verts[k];
            EXPECT_TRUE(sameFloat(a.x, b.x) && sameFloat(a.y, b.y) && sameFloat(a.c0x, b.c0x)
                        && sameFloat(a.c0y, b.c0y) && sameFloat(a.c1x, b.c1x) && sameFloat(a.c1y, b.c1y)
                        && a.flag == b.flag)
                << "path " << i << " vertex " << k;
        }
        EXPECT_EQ(path->prims.data(), e.prims) << i;
        const Matrix2 &m = path->transform;
        const float got[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
        for (int k = 0; k < 6; ++k)
            EXPECT_TRUE(sameFloat(got[k], e.xform[k])) << "path " << i << " transform " << k;
        EXPECT_EQ(path->primaryTabs, e.tabs) << i;
    }
}

// The reader puts each list into the document's pools once; the lists and
// the pools then stand as sharing every path again would leave them.
TEST_F(ShapeReadTest, ReadListsStandInThePoolsAsSharingAgainLeavesThem)
{
    const QByteArray body =
        pathElement("VertID=\"0\" PrimID=\"1\"")
        + "<Shape Type=\"Path\" VertID=\"0\" PrimID=\"1\"><XForm>1 0 0 1 5 5</XForm></Shape>"
        // Three vertices under the four-line list of the first path: the
        // lines past its vertices are dropped, which makes a list of its own.
        + "<Shape Type=\"Path\" PrimID=\"1\"><VertList>V0 0V1 0V1 1</VertList></Shape>"
        + pathElement("") + pathElement("", "<VertList>V0 0V2 0V2 2</VertList><PrimList>LineOpen</PrimList>")
        + "<Shape Type=\"Path\" VertID=\"7\"><PrimList>LineOpen</PrimList></Shape>";
    ProjectDocument &doc = newDoc();
    doc.setListSharing(true);
    QByteArray text = "<VantorProject FormatVersion=\"1\">" + body + "</VantorProject>";
    QBuffer buf(&text);
    buf.open(QIODevice::ReadOnly);
    appState().document = &doc;
    ASSERT_TRUE(doc.load(&buf));

    // Addresses of the data blocks. Equal addresses mean that two paths share a block, and an
    // unchanged address means that a list was not copied.
    struct Lists { const void *verts, *prims; };
    auto snapshot = [&] {
        QList<Lists> out;
        for (Shape *s : top(doc)) {
            auto *p = static_cast<PathShape *>(s);
            EXPECT_EQ(p->verts.pool, &doc.vertPool);
            EXPECT_EQ(p->prims.pool, &doc.primPool);
            out.append({p->verts.constData(), p->prims.constData()});
        }
        return out;
    };
    // Maps each digest to the address of its block, so a pool counts as unchanged only if it has
    // the same entries at the same places.
    auto poolData = [](const auto &pool) {
        QMap<QByteArray, const void *> out;
        for (auto it = pool.listsByDigest.cbegin(); it != pool.listsByDigest.cend(); ++it)
            out.insert(it.key(), it->constData());
        return out;
    };
    const QList<Lists> before = snapshot();
    // Five of six: the last path asks for vertex list 7, which was never defined, and is dropped.
    ASSERT_EQ(before.size(), 5);
    const auto vertsBefore = poolData(doc.vertPool);
    const auto primsBefore = poolData(doc.primPool);
    // The square, used by three paths, and two triangles.
    EXPECT_EQ(vertsBefore.size(), 3);
    // The cut list is the open line of the last path: one entry for both.
    EXPECT_EQ(primsBefore.size(), 2);
    EXPECT_EQ(static_cast<PathShape *>(top(doc)[2])->prims.size(), 2);
    EXPECT_EQ(before[2].prims, before[4].prims);

    // Sharing is applied once more to a document already shared. Nothing may move.
    doc.setListSharing(true);
    const QList<Lists> after = snapshot();
    for (qsizetype i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].verts, before[i].verts) << i;
        EXPECT_EQ(after[i].prims, before[i].prims) << i;
    }
    EXPECT_EQ(poolData(doc.vertPool), vertsBefore);
    EXPECT_EQ(poolData(doc.primPool), primsBefore);
    appState().document = nullptr;
}

namespace {

// A device the loader cannot read ahead of: neither a file nor a buffer.
class StreamDevice : public QIODevice
{
public:
    // The bytes are taken over before the body opens the device, so a read can start at once.
    explicit StreamDevice(QByteArray bytes) : data(std::move(bytes)) { open(QIODevice::ReadOnly); }
    // A sequential device offers no size and no seeking, which keeps the loader to one pass from
    // front to back.
    bool isSequential() const override { return true; }

protected:
    // Hands out what is left, at most the amount asked for, and 0 once the end is reached. The
    // position only moves forward.
    qint64 readData(char *out, qint64 most) override
    {
        const qint64 n = std::min(most, qint64(data.size()) - at);
        std::memcpy(out, data.constData() + at, size_t(n));
        at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray data;
    qint64 at = 0;
};

} // namespace

// A format-1 project opened from a file or from memory, where its vertex
// lists are read ahead on a second thread, holds the very lists, in the same
// pools, that reading it as a stream gives.
TEST_F(ShapeRoundTripTest, ListsReadAheadLoadAsTheStreamReadsThem)
{
    // From 40 to 129 vertices per path, so the lists differ in length, plus one short path and one
    // clone.
    ProjectDocument &src = newDoc();
    QRandomGenerator rng(5131);
    for (int i = 0; i < 300; ++i)
        src.addShape(randomPath(rng, 40 + i % 90), false);
    src.addShape(randomPath(rng, 5), false); // too short to be read ahead
    src.addShape(src.firstShape()->clone(), false); // a list the pools share
    QByteArray text;
    QBuffer out(&text);
    out.open(QIODevice::WriteOnly);
    appState().document = &src;
    ASSERT_TRUE(src.save(&out, 1, QStringLiteral("Laser")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("paths.vtrn2"));
    artlibrarybytes::writeFile(path, text);
    QFile file(path);

    // Makes a new document current and leaves it so; the last one stays current until the end of
    // the test. Sharing is on before the load, as the pools are part of the comparison.
    const auto load = [&](QIODevice &device) -> ProjectDocument & {
        ProjectDocument &doc = newDoc();
        doc.setListSharing(true);
        appState().document = &doc;
        EXPECT_TRUE(doc.load(&device));
        return doc;
    };
    StreamDevice stream(text);
    // The result from the stream is the standard that the other two are measured by.
    const ProjectDocument &streamed = load(stream);
    QBuffer memory(&text);
    memory.open(QIODevice::ReadOnly);
    const ProjectDocument &fromMemory = load(memory);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ProjectDocument &fromFile = load(file);
    const QList<Shape *> expected = top(streamed);
    // 300 random paths, the short one and the clone.
    ASSERT_EQ(expected.size(), 302);
    for (const ProjectDocument *doc : {&fromMemory, &fromFile}) {
        const QList<Shape *> shapes = top(*doc);
        ASSERT_EQ(shapes.size(), expected.size());
        EXPECT_EQ(doc->loadWarnings, streamed.loadWarnings);
        // The same digests mean the same set of different vertex lists, whichever way they were
        // read.
        EXPECT_EQ(doc->vertPool.listsByDigest.keys(), streamed.vertPool.listsByDigest.keys());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const auto *a = static_cast<const PathShape *>(expected[i]);
            const auto *b = static_cast<const PathShape *>(shapes[i]);
            ASSERT_EQ(a->verts.size(), b->verts.size()) << "shape " << i;
            // Compares the bytes of the vertices, so even a zero with the other sign would count
            // as a difference. The sizes were compared just before, which keeps the read within
            // both lists.
            EXPECT_EQ(std::memcmp(a->verts.constData(), b->verts.constData(), size_t(a->verts.size()) * sizeof(Vert)), 0)
                << "shape " << i;
            EXPECT_EQ(a->prims.data(), b->prims.data()) << "shape " << i;
        }
    }
    appState().document = nullptr;
}

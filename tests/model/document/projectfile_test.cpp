/*
 * Exercises how a project document is written to XML and read back, mostly in memory through
 * QBuffer and once through real files. The fixture saves the static shape hooks, points the shared
 * application state at its own preferences and puts both back afterwards, because loading and
 * saving also touch layers, variable text and the active protocol outside the document. Tests feed
 * hand-written XML or saved output to a load and compare the resulting fields. Where shapes
 * matter, a test installs its own hook, so that no real shape format is involved. The fake
 * protocol stores what is set on it and counts rotary writes, which shows whether a device section
 * was applied.
 */
#include "model/document/projectdocument.h"

#include "CoreGui/laser/protocol_stubs.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/variabletext.h"
#include "tests/model/layers/cutsettingtestkit.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// A protocol that keeps what it is handed.
class FakeProtocol : public PlaceholderProtocol
{
public:
    FakeProtocol() : PlaceholderProtocol(QStringLiteral("Fake")) {}
    bool galvo = false;
    bool isGalvo() const override { return galvo; }
    bool rotaryEnabled(bool &e) override { e = rotary.enabled; return true; }
    bool setRotaryEnabled(bool e) override { rotary.enabled = e; ++rotaryCalls; return true; }
    bool rotarySettings(bool &e, int32_t &a, float &s, float &d) override
    {
        e = rotary.enabled, a = rotary.axis, s = rotary.stepsPerRotation, d = rotary.diameter;
        return true;
    }
    bool setRotarySettings(bool e, int32_t a, float s, float d) override
    {
        rotary.enabled = e, rotary.axis = a, rotary.stepsPerRotation = s, rotary.diameter = d;
        // Both gantry setters and the galvo one bump this counter, so a count of zero after a load
        // proves that no rotary section was applied by any route.
        ++rotaryCalls;
        return true;
    }
    bool galvoRotarySettings(GalvoRotaryConfig &c) override
    {
        // The caller's enabled flag is put back after the copy, so this getter reports the stored
        // geometry but never the stored enabled state.
        const bool e = c.enabled;
        c = galvoRotary;
        c.enabled = e;
        return true;
    }
    bool setGalvoRotarySettings(const GalvoRotaryConfig &c) override { galvoRotary = c; ++rotaryCalls; return true; }
    bool cylinderCorrection(bool &e, int32_t &a, float &d, float &f, bool &c) override
    {
        e = cc.enabled, a = cc.axis, d = cc.diameter, f = cc.focus, c = cc.convex;
        return true;
    }
    bool setCylinderCorrection(bool e, int32_t a, float d, float f, bool c) override
    {
        // Cylinder correction leaves rotaryCalls alone, which lets a test expect this setter to
        // run while the rotary count stays at zero.
        cc = {e, a, d, f, c};
        return true;
    }
    GantryRotaryConfig rotary;
    GalvoRotaryConfig galvoRotary;
    CylinderCorrectionSettings cc;
    int rotaryCalls = 0;
};

// Fixture for tests that load or save against shared application state. Hooks are copied before a
// test can replace them and restored in TearDown, so a test may overwrite them freely without
// cleaning up itself.
class ProjectFileTest : public LayerListsFixture
{
protected:
    void SetUp() override
    {
        LayerListsFixture::SetUp();
        savedHooks = ProjectDocument::shapeFileHooks;
        appState().prefs = &prefs;
        variableText().reset();
    }
    void TearDown() override
    {
        // The preferences live in this fixture, and the protocol and device are locals of a test
        // body, so the shared pointers must not outlive them.
        appState().prefs = nullptr;
        appState().protocol = nullptr;
        appState().device = nullptr;
        // The program's own readers and writers, for the tests that follow.
        ProjectDocument::shapeFileHooks = savedHooks;
        variableText().reset();
        LayerListsFixture::TearDown();
    }
    decltype(ProjectDocument::shapeFileHooks) savedHooks;

    // Saves under a fixed device name, which is why "My Laser" turns up in the expected header. A
    // failed save is reported but does not stop the test; whatever reached the buffer is still
    // returned.
    static QByteArray saveText(ProjectDocument &doc, uint32_t format = 1)
    {
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        EXPECT_TRUE(doc.save(&buf, format, QStringLiteral("My Laser")));
        return buf.data();
    }
    static bool loadText(ProjectDocument &doc, const QByteArray &text)
    {
        QBuffer buf;
        buf.setData(text);
        buf.open(QIODevice::ReadOnly);
        return doc.load(&buf);
    }
    static QByteArray project(const char *attrs, const char *body)
    {
        return QByteArray("<?xml version=\"1.0\"?><VantorProject ") + attrs + ">" + body + "</VantorProject>";
    }
    // Lists the direct children of the root in file order, repeats included. The first read enters
    // the root; skipping each child whole keeps its nested elements out of the list and leaves the
    // reader ready for the next sibling.
    static QStringList childNames(const QByteArray &text)
    {
        QXmlStreamReader r(text);
        r.readNextStartElement();
        QStringList names;
        while (r.readNextStartElement()) {
            names.append(r.name().toString());
            r.skipCurrentElement();
        }
        return names;
    }

    AppPrefs prefs;
};

} // namespace

TEST_F(ProjectFileTest, ShapeFreeRoundTrip)
{
    ProjectDocument doc;
    // Needs eight significant digits in the text, 3.1415927, to come back as the identical float;
    // the comparison after loading is exact.
    doc.materialHeight = 3.14159274f;
    // Contains characters that XML must escape inside an attribute, so an unescaped write would
    // break the file or change the text.
    doc.notes = QStringLiteral("cut <slowly> & \"carefully\"");
    doc.notesShowOnLoad = 1;
    doc.optimizeSettings.byLayer = 2;
    doc.optimizeSettings.overlapDist = 0.125f;
    doc.feederSettings.repeatCount = 3;
    doc.thumbnailPng = QByteArray("png-bytes");
    prefs.mirrorY = true;
    // Layer names and variable text live outside the document, yet they are saved with it and set
    // again by a load.
    vectorLayer(5)->name = QStringLiteral("Engrave");
    variableText().start = 10;
    variableText().end = 20;
    variableText().current = 12;

    const QByteArray text = saveText(doc);
    // Pins the exact bytes of the head: attribute order, indentation, capitalised booleans and
    // float format. MirrorY is True because the preference was switched on above, not because of
    // anything set on the document.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<VantorProject AppVersion=\"2.0.02\" DeviceName=\"My Laser\" FormatVersion=\"1\""
                                " MaterialHeight=\"3.1415927\" MirrorX=\"False\" MirrorY=\"True\">\n"
                                "    <Thumbnail Source=\"cG5nLWJ5dGVz\"/>\n"
                                "    <VariableText>\n"
                                "        <Start Value=\"10\"/>\n"))
        << text.left(400).toStdString();
    const QStringList names = childNames(text);
    // Thumbnail, variable text, UI preferences and feeder settings take indices 0 to 3, 32 vector
    // layers take 4 to 35, 30 image layers take 36 to 65, and the notes come last at 66, making 67
    // in all.
    ASSERT_EQ(names.size(), 1 + 1 + 1 + 1 + 32 + 30 + 1);
    EXPECT_EQ(names.mid(0, 4), (QStringList{"Thumbnail", "VariableText", "UIPrefs", "AutoFeedPrefs"}));
    EXPECT_EQ(names.at(4), QStringLiteral("CutSetting"));
    EXPECT_EQ(names.at(36), QStringLiteral("CutSetting_Img"));
    EXPECT_EQ(names.last(), QStringLiteral("Notes"));

    // The shared values are spoiled before loading; otherwise the later checks would pass on what
    // was left over from the setup.
    vectorLayer(5)->name = QStringLiteral("changed");
    variableText().reset();
    ProjectDocument back;
    ASSERT_TRUE(loadText(back, text));
    EXPECT_TRUE(back.loadWarnings.isEmpty()) << back.loadWarnings.join('\n').toStdString();
    EXPECT_EQ(back.appVersion, QStringLiteral("2.0.02"));
    EXPECT_EQ(back.deviceName, QStringLiteral("My Laser"));
    EXPECT_EQ(back.formatVersion, 1);
    EXPECT_EQ(back.materialHeight, doc.materialHeight);
    EXPECT_TRUE(back.mirrorStateKnown);
    EXPECT_FALSE(back.mirrorX);
    EXPECT_TRUE(back.mirrorY);
    EXPECT_EQ(back.notes, doc.notes);
    EXPECT_EQ(back.notesShowOnLoad, 1);
    EXPECT_EQ(back.optimizeSettings.byLayer, 2);
    EXPECT_EQ(back.optimizeSettings.overlapDist, 0.125f);
    EXPECT_EQ(back.feederSettings, doc.feederSettings);
    EXPECT_TRUE(back.thumbnailPng.isEmpty()); // the thumbnail is not read back
    EXPECT_EQ(vectorLayer(5)->name, QStringLiteral("Engrave"));
    EXPECT_EQ(variableText().start, 10);
    EXPECT_EQ(variableText().current, 12);

    // Defaults leave the feeder section and the thumbnail out.
    ProjectDocument plain;
    // With both optional sections gone, the first layer moves up to directly follow the UI
    // preferences.
    EXPECT_EQ(childNames(saveText(plain)).mid(0, 3), (QStringList{"VariableText", "UIPrefs", "CutSetting"}));
}

// A drawing with shapes saves just the layers they use, while one without shapes saves the full
// set.
TEST_F(ProjectFileTest, OnlyUsedLayersWhenThereAreShapes)
{
    ProjectDocument doc;
    auto *r = new RectShape;
    r->layer = vectorLayer(7);
    doc.addShape(r, true);
    const QStringList names = childNames(saveText(doc));
    EXPECT_EQ(names.count(QStringLiteral("CutSetting")), 1);
    EXPECT_EQ(names.count(QStringLiteral("CutSetting_Img")), 0);

    // Once its last shape is gone the drawing (modified, maybe titled)
    // again carries every layer.
    doc.removeShape(r, true);
    // Removing the shape does not free it, so the test deletes it itself.
    delete r;
    doc.filePath = QStringLiteral("/tmp/job.vtrn2");
    const QStringList emptied = childNames(saveText(doc));
    ProjectDocument fresh;
    const QStringList all = childNames(saveText(fresh));
    EXPECT_EQ(emptied.count(QStringLiteral("CutSetting")), 32);
    // Compared with a fresh document instead of a fixed number; the check below rules out both
    // counts being zero.
    EXPECT_EQ(emptied.count(QStringLiteral("CutSetting_Img")), all.count(QStringLiteral("CutSetting_Img")));
    EXPECT_GT(all.count(QStringLiteral("CutSetting_Img")), 0);
}

// Each row gives root attributes and the values expected after loading them. A missing or empty
// AppVersion counts as 0.8.06, and a mirror state is known once either mirror attribute has a
// non-empty value. "TRUE" is accepted in any case, whereas "yes" makes the state known but reads
// as false.
TEST_F(ProjectFileTest, RootAttributes)
{
    struct Case
    {
        const char *attrs;
        const char *version;
        int format;
        bool known, mx, my;
        float height = 0.0f;
    };
    const Case cases[] = {
        {"", "0.8.06", 7, false, false, false},
        {"AppVersion=\"\" FormatVersion=\"abc\"", "0.8.06", 0, false, false, false},
        {"AppVersion=\"1.2.3\" FormatVersion=\"1\" MirrorX=\"true\"", "1.2.3", 1, true, true, false},
        {"MirrorX=\"yes\" MirrorY=\"TRUE\"", "0.8.06", 7, true, false, true},
        {"MirrorX=\"\"", "0.8.06", 7, false, false, false},
        {"MaterialHeight=\"2.5\"", "0.8.06", 7, false, false, false, 2.5f},
        {"MaterialHeight=\"nan\"", "0.8.06", 7, false, false, false, 0.0f},
        {"MaterialHeight=\"-inf\"", "0.8.06", 7, false, false, false, 0.0f},
    };
    for (const Case &c : cases) {
        ProjectDocument doc;
        // These presets separate "left alone" from "reset". A missing FormatVersion keeps the 7,
        // while unreadable text such as "abc" gives 0. The height never keeps its 9: missing, nan
        // and infinite values all end as 0.
        doc.formatVersion = 7;
        doc.materialHeight = 9.0f;
        ASSERT_TRUE(loadText(doc, project(c.attrs, ""))) << c.attrs;
        EXPECT_EQ(doc.appVersion, QLatin1String(c.version)) << c.attrs;
        EXPECT_EQ(doc.formatVersion, c.format) << c.attrs;
        EXPECT_EQ(doc.mirrorStateKnown, c.known) << c.attrs;
        EXPECT_EQ(doc.mirrorX, c.mx) << c.attrs;
        EXPECT_EQ(doc.mirrorY, c.my) << c.attrs;
        EXPECT_EQ(doc.materialHeight, c.height) << c.attrs;
        // Without a DeviceName attribute the string must be null, which is stricter than empty.
        EXPECT_TRUE(doc.deviceName.isNull());
    }
}

TEST_F(ProjectFileTest, LoadOutcomesAndBadContent)
{
    ProjectDocument doc;
    // Empty input counts as a successful load, whereas a well-formed file with a foreign root
    // element is refused.
    EXPECT_TRUE(loadText(doc, ""));
    EXPECT_FALSE(loadText(doc, "<OtherProject/>"));

    // Notes not last, an unknown element with children, then a broken tail:
    // what came before the error stays, with one warning.
    const QByteArray text = project(
        "AppVersion=\"2.0.02\"",
        "<Notes ShowOnLoad=\"x\" Notes=\"hello\"><Inner/></Notes>"
        "<Future><UIPrefs><Optimize_ByLayer Value=\"9\"/></UIPrefs></Future>"
        "<UIPrefs><Optimize_ByGroup Value=\"4\"/></UIPrefs>"
        "<AutoFeedPrefs><Feeder_RepeatCount Value=\"5\"/></AutoFeedPrefs>"
        "<UIPrefs><Optimize_ByPriority Value=\"2\"></Broken>");
    ProjectDocument bad;
    ASSERT_TRUE(loadText(bad, text));
    EXPECT_EQ(bad.notes, QStringLiteral("hello"));
    // "x" is not a number, so the flag falls back to 0 without spoiling the notes text beside it.
    EXPECT_EQ(bad.notesShowOnLoad, 0);
    // The 9 sits in a UIPrefs nested inside the unknown element. Staying at 0 shows that the
    // unknown element was skipped with its whole subtree, while the 4 from the later top-level
    // UIPrefs was still applied.
    EXPECT_EQ(bad.optimizeSettings.byLayer, 0);
    EXPECT_EQ(bad.optimizeSettings.byGroup, 4);
    EXPECT_EQ(bad.feederSettings.repeatCount, 5);
    ASSERT_EQ(bad.loadWarnings.size(), 1);
    EXPECT_TRUE(bad.loadWarnings.first().endsWith(QStringLiteral(" (line 1?)")))
        << bad.loadWarnings.first().toStdString();

    // Layer elements with indices outside the tables change nothing.
    ProjectDocument layers;
    ASSERT_TRUE(loadText(layers, project("", "<CutSetting type=\"Cut\"><index Value=\"999\"/><name Value=\"X\"/></CutSetting>"
                                             "<CutSetting_Img type=\"Image\"><index Value=\"-5\"/></CutSetting_Img>"
                                             "<CutSetting_Img type=\"Image\"><index Value=\"31\"/></CutSetting_Img>"
                                             "<Notes Notes=\"end\"/>")));
    // The closing notes show that reading carried on past each rejected layer element.
    EXPECT_EQ(layers.notes, QStringLiteral("end"));
    for (const CutSetting *c : appState().defaultVectorCuts)
        EXPECT_NE(c->name, QStringLiteral("X"));

    // Shape elements are skipped whole while no shape reader is installed
    // (the program installs one at start-up).
    ProjectDocument::shapeFileHooks = {};
    ProjectDocument skip;
    ASSERT_TRUE(loadText(skip, project("", "<Shape Type=\"Rect\"><XForm>1 0 0 1 0 0</XForm></Shape>"
                                           "<Notes Notes=\"after\"/>")));
    // No shape is created, and the notes after it are still found, so the nested XForm did not
    // throw the reader off its place.
    EXPECT_TRUE(skip.isEmpty());
    EXPECT_EQ(skip.notes, QStringLiteral("after"));
}

TEST_F(ProjectFileTest, HeaderPeek)
{
    ProjectDocument doc;
    // Passes the caller's strings by reference, so what one peek leaves in them is the starting
    // state of the next.
    const auto peek = [&](const QByteArray &text, QString &v, QString &d) {
        QBuffer buf;
        buf.setData(text);
        buf.open(QIODevice::ReadOnly);
        doc.readFileHeader(&buf, v, d);
    };
    QString v = QStringLiteral("keep"), d = QStringLiteral("keep");
    // Empty input leaves both outputs untouched.
    peek("", v, d);
    EXPECT_EQ(v, QStringLiteral("keep"));
    // The damage lies after the root's start tag, so the header can still be read; the absent
    // version gets the same 0.8.06 default as in a full load.
    peek(project("DeviceName=\"Fiber\"", "<Broken"), v, d);
    EXPECT_EQ(v, QStringLiteral("0.8.06"));
    EXPECT_EQ(d, QStringLiteral("Fiber"));
    // A foreign root clears both outputs, even though it carries a version attribute of its own.
    peek("<LightProject AppVersion=\"1.0.0\"/>", v, d);
    EXPECT_TRUE(v.isEmpty());
    EXPECT_TRUE(d.isEmpty());
}

TEST(ProjectVersions, Compare)
{
    struct Case { const char *a, *b; bool expected; };
    const Case cases[] = {
        {"1.7.03", "0.9.17", true}, {"0.8.06", "0.9.17", false}, {"0.9.17", "0.9.17", true},
        {"0.10.1", "0.9.17", true}, {"1.2", "0.9.17", false},    {"1.2.3.4", "0.9.17", false},
        {"x.9.20", "0.9.17", true}, {"", "0.9.17", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProjectDocument::compareVersions(QLatin1String(c.a), QLatin1String(c.b)), c.expected)
            << c.a << " vs " << c.b;
}

TEST_F(ProjectFileTest, OldFilesSwitchLayerTabsOn)
{
    // The installed shape reader hands back a rectangle on layer 3, 4 or 5:
    // tabs on; switched off without a tab point; switched off with one.
    ProjectDocument::shapeFileHooks.readShape = [](ProjectDocument &, QXmlStreamReader &reader) -> Shape * {
        auto *r = new RectShape;
        // The attribute must be read before skipCurrentElement, which moves the reader off the
        // start tag. That skip is needed too: the hook is entered on the shape's start tag and has
        // to leave the reader at its end.
        const int layer = reader.attributes().value(QLatin1String("L")).toInt();
        r->layer = appState().defaultVectorCuts.at(layer);
        r->setTabsEnabled(layer == 3);
        if (layer == 5)
            r->primaryTabs.append(Point2{1.0f, 2.0f});
        reader.skipCurrentElement();
        return r;
    };
    const char *body = "<Shape L=\"3\"/><Shape L=\"4\"/><Shape L=\"5\"/>";
    for (const char *attrs : {"AppVersion=\"0.9.16\"", "AppVersion=\"1.2\"", "AppVersion=\"0.9.17\""}) {
        // Layers are shared between the passes, so tabs switched on by one file would otherwise
        // still be on for the next. The use count is cleared for the same reason, which makes the
        // expected 1 exact.
        vectorLayer(3)->setTabsEnabled(false);
        vectorLayer(4)->setTabsEnabled(false);
        vectorLayer(5)->setTabsEnabled(false);
        vectorLayer(3)->useCount = 0;
        ProjectDocument doc;
        ASSERT_TRUE(loadText(doc, project(attrs, body)));
        EXPECT_EQ(doc.shapeCount(), 3);
        EXPECT_EQ(vectorLayer(3)->useCount, 1);
        // The cut-off is 0.9.17 itself, which is no longer old. "1.2" is treated as old because a
        // two-part version fails the comparison.
        const bool old = QByteArray(attrs) != "AppVersion=\"0.9.17\"";
        EXPECT_EQ(vectorLayer(3)->hasTabsEnabled(), old) << attrs;
        // A shape with tabs off and no tab point never switches its layer on, whatever the file's
        // age. On layer 5 a single stored tab point is enough in an old file, even with the
        // shape's own tabs off.
        EXPECT_FALSE(vectorLayer(4)->hasTabsEnabled()) << attrs;
        EXPECT_EQ(vectorLayer(5)->hasTabsEnabled(), old) << attrs;
    }
}

// Device sections are filled from the active protocol on saving and handed back to it on loading.
// SaveRotaryConfig governs the rotary sections in both directions, but not the cylinder
// correction.
TEST_F(ProjectFileTest, DeviceSectionsGoThroughTheProtocol)
{
    FakeProtocol protocol;
    LaserDevice device;
    appState().protocol = &protocol;
    appState().device = &device;

    ProjectDocument plain;
    QStringList names = childNames(saveText(plain));
    EXPECT_FALSE(names.contains(QStringLiteral("CylinderCorrection")));

    // Moving one value off its default is enough to bring the section into the file.
    protocol.cc.focus = 80.0f;
    protocol.rotary.axis = 2;
    names = childNames(saveText(plain));
    EXPECT_TRUE(names.contains(QStringLiteral("CylinderCorrection")));
    EXPECT_FALSE(names.contains(QStringLiteral("GantryRotaryConfig"))); // SaveRotaryConfig off

    device.setSettingBool("SaveRotaryConfig", true);
    // This text is kept and loaded three times below, under a different protocol or device state
    // each time.
    const QByteArray gantry = saveText(plain);
    EXPECT_TRUE(childNames(gantry).contains(QStringLiteral("GantryRotaryConfig")));

    // Galvo: only splitOverlap away from its float default writes the section.
    protocol.galvo = true;
    EXPECT_FALSE(childNames(saveText(plain)).contains(QStringLiteral("GalvoRotaryConfig")));
    protocol.galvoRotary.splitOverlap = 0.2f;
    EXPECT_TRUE(childNames(saveText(plain)).contains(QStringLiteral("GalvoRotaryConfig")));

    // The gantry section is never applied to a galvo protocol; the cylinder
    // correction is handed over regardless of SaveRotaryConfig.
    protocol.rotaryCalls = 0;
    // Cleared so that the focus of 80 can only come from the file.
    protocol.cc = {};
    ProjectDocument doc;
    ASSERT_TRUE(loadText(doc, gantry));
    EXPECT_EQ(protocol.rotaryCalls, 0);
    EXPECT_EQ(protocol.cc.focus, 80.0f);

    protocol.galvo = false;
    // The reset drops the axis set earlier, so the 2 checked below has to arrive from the file.
    protocol.rotary = {};
    protocol.rotary.enabled = true;
    ProjectDocument gdoc;
    ASSERT_TRUE(loadText(gdoc, gantry));
    EXPECT_EQ(protocol.rotary.axis, 2);
    EXPECT_TRUE(gdoc.rotaryStateChanged);

    // The same file, which certainly holds a gantry section, now has to leave the protocol alone
    // because the setting is off at load time.
    device.setSettingBool("SaveRotaryConfig", false);
    protocol.rotaryCalls = 0;
    ProjectDocument off;
    ASSERT_TRUE(loadText(off, gantry));
    EXPECT_EQ(protocol.rotaryCalls, 0);
}

TEST_F(ProjectFileTest, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.vtrn2"));
    ProjectDocument doc;
    doc.notes = QStringLiteral("first");
    ASSERT_TRUE(doc.saveToFile(path, 1, QString()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    // Closed before the next save so that no open handle stands in the way of replacing the file.
    f.close();

    // Makes a save fail from inside the shape writer. The document has no shapes, so the writer
    // must be called even then for this to take effect.
    ProjectDocument::shapeFileHooks.writeShapes = [](ProjectDocument &, QXmlStreamWriter &, int32_t) {
        return false;
    };
    doc.notes = QStringLiteral("second");
    EXPECT_FALSE(doc.saveToFile(path, 1, QString()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The earlier file must survive byte for byte, so a failed save may not truncate or partly
    // overwrite it.
    EXPECT_EQ(f.readAll(), before);
    f.close();
    // A missing directory makes the save fail; it is not created on the way.
    EXPECT_FALSE(doc.saveToFile(dir.filePath(QStringLiteral("missing/dir/job.vtrn2")), 1, QString()));

    // Loading goes into a new document and leaves the current one alone.
    ProjectDocument::shapeFileHooks = {};
    ProjectDocument current;
    appState().document = &current;
    // The returned document belongs to the caller, hence the delete below. A file with an unknown
    // root yields null instead.
    ProjectDocument *loaded = ProjectDocument::loadFromFile(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->notes, QStringLiteral("first"));
    EXPECT_EQ(appState().document, &current);
    delete loaded;
    QFile other(dir.filePath(QStringLiteral("other.vtrn")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("<Drawing/>");
    other.close();
    EXPECT_EQ(ProjectDocument::loadFromFile(other.fileName()), nullptr);
    // The shared pointer refers to a local, and this class's TearDown does not clear it, so it is
    // reset here.
    appState().document = nullptr;
}

TEST_F(ProjectFileTest, BackupPathsFollowTheStoredMirrorState)
{
    // The shape reader collects a text's backup path; it is mirrored about
    // the axes when the file was stored for another mirror state.
    static PathShape *backup = nullptr;
    ProjectDocument::shapeFileHooks.readShape = [](ProjectDocument &doc, QXmlStreamReader &reader) -> Shape * {
        backup = new PathShape;
        backup->verts.append(Vert(2.0f, 3.0f));
        // Being in this list is what puts the path up for mirroring once the file's state has been
        // compared with the preferences.
        doc.mirrorFixupShapes.append(backup);
        reader.skipCurrentElement();
        return backup;
    };
    // The expected point starts from (2, 3). In the third row the file says X off and Y on while
    // the preferences say the reverse, so both axes differ and the result is (-2, -3). Matching
    // states, or a file without any mirror attribute, leave the point alone.
    struct Case { const char *attrs; bool prefsX; float x, y; };
    const Case cases[] = {
        {"", true, 2.0f, 3.0f},                              // state unknown
        {"MirrorX=\"True\" MirrorY=\"False\"", true, 2.0f, 3.0f},
        {"MirrorX=\"False\" MirrorY=\"True\"", true, -2.0f, -3.0f},
        {"MirrorX=\"False\"", false, 2.0f, 3.0f},
    };
    for (const Case &c : cases) {
        // Must be set before the load, which compares the stored state with these values.
        prefs.mirrorX = c.prefsX;
        prefs.mirrorY = false;
        ProjectDocument doc;
        ASSERT_TRUE(loadText(doc, project(c.attrs, "<Shape/>")));
        ASSERT_EQ(backup->verts.size(), 1);
        EXPECT_EQ(backup->verts[0].x, c.x) << c.attrs;
        EXPECT_EQ(backup->verts[0].c1y, c.y) << c.attrs;
    }
}

TEST_F(ProjectFileTest, ImagesReadWithCachingOffAreNotKept)
{
    // The reader caches every image of a load; when caching was off before
    // the load the document's store is let go again at its end.
    static QImage *read = nullptr;
    ProjectDocument::shapeFileHooks.readShape = [](ProjectDocument &doc, QXmlStreamReader &reader) -> Shape * {
        auto *image = new QImage(2, 2, QImage::Format_RGB32);
        image->fill(Qt::red);
        QString digest;
        // The returned pointer is kept so that the test can give up the reader's hold on the image
        // after the load.
        read = doc.imageCache.insert(image, digest, false);
        reader.skipCurrentElement();
        // Returning no shape is allowed: the load still succeeds, and only the cached image
        // remains to be checked.
        return nullptr;
    };
    for (const bool cacheOn : {true, false}) {
        prefs.useImageCache = cacheOn;
        ProjectDocument doc;
        ASSERT_TRUE(loadText(doc, project("", "<Shape/>")));
        // Whatever a load does to cache its images, the user's preference must read the same
        // afterwards.
        EXPECT_EQ(prefs.useImageCache, cacheOn);
        EXPECT_EQ(doc.imageCache.images.size(), cacheOn ? 1 : 0) << cacheOn;
        // With caching off the store is already empty here, yet the release still succeeds, so
        // emptying the store did not end the reader's own hold.
        EXPECT_TRUE(doc.imageCache.release(read)); // the last holder frees it
    }
}

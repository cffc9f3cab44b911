// Project-file shapes imported as one group: roots, order, empty files and
// mirroring, plus the nesting guard for hostile files.

#include "io/vtrntranslator.h"

#include "app/core/appstate.h"
#include "io/translatoralert.h"
#include "io/translatordescriptor.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectfile_shapes_read.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "tests/model/layers/cutsettingtestkit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs imports against global application state: preferences, current device and the alert hook
// all live outside the fixture. SetUp points them at fixture members and TearDown clears them, so
// no test leaves a pointer to a destroyed object behind.
class VtrnImport : public LayerListsFixture
{
protected:
    void SetUp() override
    {
        LayerListsFixture::SetUp();
        installShapeReadHooks();
        appState().prefs = &prefs;
        // The hook captures this and records each alert as "title: text", so tests can count
        // alerts and search their wording.
        setTranslatorAlertHook([this](const QString &title, const QString &text) {
            alerts << title + QStringLiteral(": ") + text;
        });
    }
    void TearDown() override
    {
        // The hook has to go while the fixture still exists, since a later alert would otherwise
        // append to a destroyed list.
        setTranslatorAlertHook({});
        appState().prefs = nullptr;
        // The mirroring test points this at a LaserDevice local to its body, which is already
        // destroyed when TearDown runs.
        appState().device = nullptr;
        LayerListsFixture::TearDown();
    }

    // Takes the route by extension, through createFor, so each import also checks that the
    // extension leads to VTRNTranslator. The returned shape belongs to the caller; null means that
    // nothing was imported.
    std::unique_ptr<Shape> import(const QByteArray &bytes, const char *ext = "vtrn2")
    {
        std::unique_ptr<Translator> t(TranslatorDescriptor::createFor(ext, TranslatorDescriptor::Import));
        EXPECT_NE(dynamic_cast<VTRNTranslator *>(t.get()), nullptr) << ext;
        // The expectation above records a failure but does not stop, so null has to be caught
        // before the call below.
        if (!t)
            return nullptr;
        return std::unique_ptr<Shape>(t->importFile(bytes.constData(), bytes.size()));
    }

    // x lands in the fifth number of the XForm, which the tests read back as transform.e. W is the
    // full width: rect(0, 2) comes in with halfWidth 1.
    static QByteArray rect(float x, float w)
    {
        return "<Shape Type=\"Rect\" W=\"" + QByteArray::number(w) + "\" H=\"10\"><XForm>1 0 0 1 "
               + QByteArray::number(x) + " 0</XForm></Shape>";
    }

    AppPrefs prefs;
    QStringList alerts;
};

} // namespace

TEST_F(VtrnImport, TopLevelShapesInFileOrderUnderEveryRootAndExtension)
{
    // Three top-level shapes, the middle one a group of two. The widths differ so that order can
    // be told from halfWidth: 2 gives 1 for the first shape and 8 gives 4 for the third.
    const QByteArray body = rect(0, 2) + "<Shape Type=\"Group\"><Children>" + rect(10, 4) + rect(20, 6)
                            + "</Children></Shape>" + rect(30, 8);
    struct Case { const char *root; const char *ext; };
    // Each root name is paired with an extension, and the upper-case "QVRA" shows that case does
    // not matter on this path either.
    const Case cases[] = {
        {"VantorShapes", "vtrn"},
        {"VantorProject", "vtrn2"},
        {"QuiveraShapes", "qvra"},
        {"QuiveraProject", "QVRA"},
    };
    for (const Case &c : cases) {
        const QByteArray file = QByteArray("<?xml version=\"1.0\"?><") + c.root + " FormatVersion=\"1\">" + body
                                + "</" + c.root + ">";
        std::unique_ptr<Shape> result = import(file, c.ext);
        ASSERT_NE(result, nullptr) << c.root;
        // The static_cast below checks nothing at run time, so the type must be asserted first.
        ASSERT_EQ(result->type(), ShapeType::Group);
        auto *g = static_cast<GroupShape *>(result.get());
        // Three and not four or five: the inner group counts as one child and its rectangles stay
        // inside it.
        ASSERT_EQ(g->childCount(), 3) << c.root;
        Shape *first = g->firstChild();
        Shape *second = GroupShape::nextSibling(first);
        Shape *third = GroupShape::nextSibling(second);
        EXPECT_EQ(static_cast<RectShape *>(first)->halfWidth, 1.0f);
        ASSERT_EQ(second->type(), ShapeType::Group);
        EXPECT_EQ(static_cast<GroupShape *>(second)->childCount(), 2);
        EXPECT_EQ(static_cast<RectShape *>(third)->halfWidth, 4.0f);
        // Children must point back at the new enclosing group, not only be listed in it.
        EXPECT_EQ(first->parent, g);
    }
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(VtrnImport, NothingToImportGivesNull)
{
    // Groups that hold no real shape, even nested ones, count as nothing. The two files with
    // foreign roots do contain a good rectangle, so their null comes from the root name alone;
    // "VantorShape" is one letter short of a known root.
    const QByteArray cases[] = {
        "<VantorShapes/>",
        "<VantorShapes><Shape Type=\"Group\"><Children><Shape Type=\"Group\"/></Children></Shape>"
        "<Shape Type=\"Group\"/></VantorShapes>",
        "<svg xmlns=\"http://www.w3.org/2000/svg\">" + rect(0, 2) + "</svg>",
        "<VantorShape>" + rect(0, 2) + "</VantorShape>",
        "",
        "not xml at all",
    };
    for (const QByteArray &c : cases)
        EXPECT_EQ(import(c), nullptr) << c.constData();
}

TEST_F(VtrnImport, ShapesSavedForAMirroredDeviceComeInMirrored)
{
    // No device is set at this point, so the file's MirrorX differs from the current state and the
    // shapes are flipped. The rectangles span -1 to 101, which puts the centre at 50 and maps x to
    // 100 - x: 0 becomes 100 and 100 becomes 0.
    const QByteArray file = "<VantorShapes FormatVersion=\"1\" MirrorX=\"True\">" + rect(0, 2) + rect(100, 2)
                            + "</VantorShapes>";
    std::unique_ptr<Shape> result = import(file);
    ASSERT_NE(result, nullptr);
    auto *g = static_cast<GroupShape *>(result.get());
    Shape *left = g->firstChild();
    Shape *right = GroupShape::nextSibling(left);
    // Mirrored on X about the centre of both: the two swap places.
    EXPECT_FLOAT_EQ(left->transform.a, -1.0f);
    // Child order does not change with the flip, so left is still the first shape in the file
    // although it now lies on the right. Only the X terms change; d stays 1.
    EXPECT_FLOAT_EQ(left->transform.e, 100.0f);
    EXPECT_FLOAT_EQ(right->transform.e, 0.0f);
    EXPECT_FLOAT_EQ(left->transform.d, 1.0f);

    // The same file for a device with the same mirroring is left alone.
    LaserDevice device;
    // Now file and device agree, so a stays 1 where the first import gave -1.
    device.mirrorX = true;
    appState().device = &device;
    std::unique_ptr<Shape> same = import(file);
    ASSERT_NE(same, nullptr);
    EXPECT_FLOAT_EQ(static_cast<GroupShape *>(same.get())->firstChild()->transform.a, 1.0f);
}

TEST_F(VtrnImport, DeepNestingStopsBeforeTheReaderRecurses)
{
    // The input is well-formed and has a real rectangle at the bottom, so only its depth can be
    // the reason for null. One stack frame per level at 100000 levels could exhaust the stack,
    // which would crash the test run instead of failing one test.
    QByteArray file = "<VantorShapes>";
    const int depth = 100000;
    for (int i = 0; i < depth; ++i)
        file += "<Shape Type=\"Group\"><Children>";
    file += rect(0, 2);
    for (int i = 0; i < depth; ++i)
        file += "</Children></Shape>";
    file += "</VantorShapes>";
    EXPECT_EQ(import(file), nullptr);
    // Exactly one alert for the whole file, not one per level. It is an assertion because the next
    // line indexes the list.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains("levels deep")) << alerts[0].toStdString();
}

TEST_F(VtrnImport, EntitiesReadNoOutsideFileAndExpandWithinBounds)
{
    // The file holds a valid XForm, so an entity that was resolved would give a readable position
    // and not a parse error that hides the access.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("form.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1 0 0 1 77 0");
    f.close();

    // Were the outside file read, the rectangle would sit at x = 77.
    const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE VantorShapes [<!ENTITY x SYSTEM \"file://"
                                + path.toUtf8() + "\">]><VantorShapes><Shape Type=\"Rect\" W=\"2\" H=\"2\">"
                                "<XForm>&x;</XForm></Shape></VantorShapes>";
    std::unique_ptr<Shape> result = import(external);
    // Refusing the document and importing it without the entity both pass; only a rectangle at 77
    // fails.
    if (result) {
        const Shape *r = static_cast<GroupShape *>(result.get())->firstChild();
        ASSERT_NE(r, nullptr);
        EXPECT_NE(r->transform.e, 77.0f);
    }
    const QByteArray externalDtd = "<?xml version=\"1.0\"?><!DOCTYPE VantorShapes SYSTEM \"file://" + path.toUtf8()
                                   + "\"><VantorShapes>" + rect(5, 2) + "</VantorShapes>";
    result = import(externalDtd);
    // Here the rectangle carries its own position, so if the document is accepted the external DTD
    // must have left x at 5.
    if (result) {
        EXPECT_EQ(static_cast<GroupShape *>(result.get())->firstChild()->transform.e, 5.0f);
    }

    // Ten entities of ten of the previous one: 10^9 copies if expanded.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE VantorShapes [<!ENTITY l0 \"1 \">";
    // Each level names the one before it ten times: l1 stands for 10 copies of "1 ", l2 for 100,
    // and l9 for 10^9, about 2 GB of text.
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&l" + QByteArray::number(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><VantorShapes><Shape Type=\"Rect\" W=\"2\" H=\"2\"><XForm>&l9;</XForm></Shape></VantorShapes>";
    QElapsedTimer timer;
    timer.start();
    result = import(laughs);
    // Only the time is checked, with a generous limit of ten seconds; whether the import gives a
    // shape or null is left open.
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST_F(VtrnImport, ShapesThatOverflowTheFloatRangeStopTheImport)
{
    // Each number is finite; the products are not.
    const QByteArray hugeRect = "<Shape Type=\"Rect\" W=\"10\" H=\"10\"><XForm>3.3e38 0 0 3.3e38 0 0</XForm></Shape>";
    // The largest float is about 3.4e38. In hugeRect a half width of 5 times 3.3e38 gives 1.65e39,
    // and in hugeGroup the child's x of 5 overflows the same way once the group's transform is
    // applied. The case accepted at the end reaches only 5e30.
    const QByteArray hugeGroup = "<Shape Type=\"Group\"><XForm>3.3e38 0 0 3.3e38 3e38 0</XForm><Children>"
                                 + rect(5, 4) + "</Children></Shape>";
    // Puts the overflow one level down, behind a good sibling, so checking top-level shapes alone
    // would miss it.
    const QByteArray nested = "<Shape Type=\"Group\"><Children>" + rect(0, 2) + hugeRect + "</Children></Shape>";
    for (const QByteArray &bad : {hugeRect, hugeGroup, nested}) {
        // Alerts add up over the loop, so the list is emptied to let each file prove its own
        // single alert. The good rectangle ahead of the bad shape shows that the import is given
        // up whole, not cut short.
        alerts.clear();
        EXPECT_EQ(import("<VantorShapes FormatVersion=\"1\">" + rect(0, 2) + bad + "</VantorShapes>"), nullptr)
            << bad.constData();
        EXPECT_EQ(alerts.size(), 1);
    }
    // Large but representable coordinates still come in.
    EXPECT_NE(import("<VantorShapes FormatVersion=\"1\"><Shape Type=\"Rect\" W=\"10\" H=\"10\"><XForm>1e30 0 0 1e30 0 0"
                     "</XForm></Shape></VantorShapes>"),
              nullptr);
}

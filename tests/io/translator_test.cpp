// Imports whose numbers are finite as read but not once converted (units,
// scales, transforms): every importer leaves such shapes out with the file's
// alert, and the framework's check refuses a tree that still holds one.

#include "io/translator.h"

#include "io/importlimits.h"
#include "io/translatoralert.h"
#include "io/translatordescriptor.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "tests/io/jobfiles/jobfiletestsupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class OutOfRangeImport : public JobFileTest
{
protected:
    void SetUp() override
    {
        JobFileTest::SetUp();
        setTranslatorAlertHook([this](const QString &title, const QString &text) { alerts.append(title + ": " + text); });
    }
    void TearDown() override
    {
        setTranslatorAlertHook({});
        JobFileTest::TearDown();
    }
    QStringList alerts;
};

// A translator whose result holds one shape past the float range, as an
// importer without its own check would hand it back.
class UncheckedTranslator : public Translator
{
public:
    QString name() const override { return QStringLiteral("unchecked"); }
    Shape *importFile(const char *, qint64) override
    {
        auto *group = new GroupShape;
        auto *path = new PathShape;
        path->verts.append(Vert(0, 0));
        path->verts.append(Vert(3e38f, 0));
        path->prims.append(Prim(Prim::Line, 0, 1));
        group->addChild(path, false);
        Matrix2 m = group->transform;
        m.scale(Point2(10.0f, 1.0f));
        group->setTransform(m);
        group->invalidate();
        return group;
    }
};

} // namespace

TEST_F(OutOfRangeImport, EveryImporterLeavesOutWhatOverflowsOnceConverted)
{
    struct Case
    {
        const char *extension;
        QByteArray bytes;
        bool somethingLeft; // a finite shape beside the overflowing one
    };
    const Case cases[] = {
        // Each number is finite; the transform or the unit takes it past.
        {"svg",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0 L10 0' stroke='#000'/>"
         "<path transform='scale(1e30)' d='M0 0 L1e10 0' stroke='#000'/></svg>",
         true},
        {"svg",
         "<svg xmlns='http://www.w3.org/2000/svg'><path transform='scale(1e30)' d='M0 0 L1e10 0' "
         "stroke='#000'/></svg>",
         false},
        // 2e37 inches are 5.08e38 mm.
        {"gcode", "G20\nM3 S1000\nG1 X0 Y0 F100\nG1 X2e37 Y0\n", false},
        {"scpro2",
         "<SignCut><Image><Scale x='2' y='1e38'/><Paths>"
         "<Path><Nodes><Node point='0;0' bez1='0;0' bez2='0;0'/><Node point='1;10' bez1='0;0' bez2='1;10'/>"
         "</Nodes></Path></Paths></Image></SignCut>",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.extension << ": " << c.bytes.left(60).constData());
        alerts.clear();
        std::unique_ptr<Translator> t(TranslatorDescriptor::createFor(QLatin1String(c.extension), 1));
        ASSERT_TRUE(t);
        std::unique_ptr<Shape> s(t->importFile(c.bytes.constData(), c.bytes.size()));
        EXPECT_EQ(bool(s), c.somethingLeft);
        if (s) {
            EXPECT_TRUE(shapeTreeBoundsFinite(s.get()));
        }
        EXPECT_EQ(alerts.size(), 1);
    }
}

TEST_F(OutOfRangeImport, TheFrameworkRefusesATreeThatStillOverflows)
{
    UncheckedTranslator t;
    std::unique_ptr<Shape> raw(t.importFile(nullptr, 0));
    EXPECT_FALSE(shapeTreeBoundsFinite(raw.get()));
    EXPECT_FALSE(t.importChecked(nullptr, 0));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().startsWith(QStringLiteral("Error reading file: ")));
    // Quiet callers get no box.
    alerts.clear();
    EXPECT_FALSE(t.importChecked(nullptr, 0, true));
    EXPECT_TRUE(alerts.isEmpty());
}

// What overflows goes alone: a finite path beside it, in the same inner
// group, stays with its group; a group whose own scale overflows goes whole.
TEST_F(OutOfRangeImport, AnOverflowingShapeGoesAloneItsGroupStays)
{
    auto line = [](float x) {
        auto *path = new PathShape;
        path->verts.append(Vert(0, 0));
        path->verts.append(Vert(x, 0));
        path->prims.append(Prim(Prim::Line, 0, 1));
        return path;
    };
    auto *root = new GroupShape;
    auto *inner = new GroupShape;
    inner->addChild(line(10.0f), false);
    inner->addChild(line(3e38f), false);
    root->addChild(inner, false);
    auto *scaled = new GroupShape;
    scaled->addChild(line(10.0f), false);
    Matrix2 m = scaled->transform;
    m.scale(Point2(1e38f, 1.0f));
    scaled->setTransform(m);
    root->addChild(scaled, false);
    Matrix2 r = root->transform;
    r.scale(Point2(2.0f, 1.0f));
    root->setTransform(r);
    root->invalidate();

    ImportBudget budget;
    std::unique_ptr<Shape> kept(keepShapesInRange(root, budget));
    ASSERT_EQ(kept.get(), root);
    ASSERT_EQ(root->childCount(), 1);
    ASSERT_EQ(root->firstChild(), inner);
    ASSERT_EQ(inner->childCount(), 1);
    // The 10 mm line, doubled by the root's scale.
    const Rect2 b = root->bounds();
    EXPECT_EQ(b.x, 0.0f);
    EXPECT_EQ(b.width, 20.0f);
    EXPECT_EQ(alerts.size(), 1);
}

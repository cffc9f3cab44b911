/*
 * Checks how two cut settings are compared and how UndoChangeCutSetting writes, restores and
 * reports one changed field. The diff tests alter one of two equal settings and compare the ids
 * from diffFields, order included. The command tests work on a live layer: the constructor applies
 * the new value at once, undo puts the old one back, and events land in a recorder. Bad input is
 * reported only as a debug message, so those tests swap in a Qt message handler for a while.
 */
#include "model/undo/undochangecutsetting.h"

#include "model/layers/cutsetting.h"
#include "undotestkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A new CutSetting already holds one sub-layer, so a single append makes 1 the highest valid
// index. The Fill type keeps the two sub-layers distinguishable.
CutSetting twoSubLayers()
{
    CutSetting c;
    c.subLayers.append(CutSubLayer());
    c.subLayer(1).type = CutType_Fill;
    return c;
}

// Log lines of the debug messages, captured for one scope.
class DebugCapture
{
public:
    // The handler is process-wide. While it is installed messages are stored and not passed on, so
    // the destructor has to put the previous one back.
    DebugCapture() { previous = qInstallMessageHandler(&DebugCapture::handler); }
    ~DebugCapture() { qInstallMessageHandler(previous); }
    // Static because Qt takes a plain function pointer that carries no object. Lines outlive the
    // capture, so a test clears them before it looks for a message.
    static inline QStringList lines;

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text) { lines << text; }
    QtMessageHandler previous;
};

} // namespace

TEST(CutSettingDiff, FieldIdsInTheirOrder)
{
    struct Case
    {
        const char *what;
        std::function<void(CutSetting &)> change;
        QList<qint32> ids;
    };
    const float nan = std::nanf("");
    // The ids follow the comparison order, not the order of assignment: "type first" sets maxPower
    // before type and still expects 0 before 3. Repeats are kept, so a speed change in both
    // sub-layers gives 8 twice.
    const Case cases[] = {
        {"nothing", [](CutSetting &) {}, {}},
        {"speed of sub-layer 1", [](CutSetting &c) { c.subLayer(1).speed = 50; }, {8}},
        {"speeds of both", [](CutSetting &c) { c.subLayer(0).speed = 50; c.subLayer(1).speed = 50; }, {8, 8}},
        {"PPI", [](CutSetting &c) { c.subLayer(0).PPI = 300; }, {46}},
        {"dccValue", [](CutSetting &c) { c.subLayer(0).dccValue = 50; }, {46}},
        {"dccValue and speed", [](CutSetting &c) { c.subLayer(0).dccValue = 50; c.subLayer(0).speed = 5; }, {8, 46}},
        {"type first", [](CutSetting &c) { c.subLayer(1).maxPower = 5; c.subLayer(1).type = 2; }, {0, 3}},
        {"NaN on both sides", [nan](CutSetting &c) { c.subLayer(0).interval = nan; }, {35}},
        {"layer fields in order",
         [](CutSetting &c) {
             // Six fields change here but five ids are expected, so not every changed field adds
             // an id of its own.
             c.usePen = true;
             c.hide = true;
             c.name = "x";
             c.tabCount = 3;
             c.tabSize = 1;
             c.linkPath = "p";
         },
         {54, 1, 48, 18, 51}},
        {"tabs summary and manual", [](CutSetting &c) { c.manualTabs = false; c.tabsSummary = true; }, {50, 47}},
        {"image mark", [](CutSetting &c) { c.halftoneAngle = 10; c.dpi = 300; }, {46, 40}},
        {"cleanup pass", [](CutSetting &c) { c.cleanupPass = true; c.frame = false; }, {46, 16}},
        {"frequency and pulse", [](CutSetting &c) { c.subLayer(0).frequency = 1; c.subLayer(0).QPulseWidth = 1; },
         {52, 53}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CutSetting a = twoSubLayers();
        CutSetting b = twoSubLayers();
        c.change(b);
        // NaN must be on both sides here. In b alone it would differ from the default interval
        // anyway, and the case would not show that NaN against NaN counts as a change.
        if (QByteArray(c.what) == "NaN on both sides")
            c.change(a);
        EXPECT_EQ(a.diffFields(b), c.ids);
    }
}

TEST(CutSettingDiff, SubLayerCountAndResetFlag)
{
    CutSetting three = twoSubLayers();
    three.subLayers.append(CutSubLayer());
    CutSetting two = twoSubLayers();
    two.name = "other";
    const QList<qint32> ids = three.diffFields(two);
    // Stops the test before first() and last() are called on a list that is too short.
    ASSERT_GE(ids.size(), 2);
    EXPECT_EQ(ids.first(), 46);
    EXPECT_EQ(ids.last(), 55);
    EXPECT_EQ(ids, QList<qint32>({46, 1, 55}));

    // The flag is not carried over by the copy, and only the flag of the object that diffFields is
    // called on counts. Hence 49 in one direction and nothing in the other.
    CutSetting live = twoSubLayers();
    live.tabsResetPending = true;
    const CutSetting copy(live);
    EXPECT_EQ(live.diffFields(copy), QList<qint32>({49}));
    EXPECT_TRUE(copy.diffFields(live).isEmpty());
    EXPECT_TRUE(CutSetting().diffFields(CutSetting()).isEmpty());
}

TEST(CutSettingDiff, SubLayerGeneralChangeGoesToTheFront)
{
    CutSubLayer a, b;
    b.subname = "x";
    b.speed = 1;
    EXPECT_EQ(a.diffFields(b), QList<qint32>({46, 8}));
    b = a;
    b.forceConstantPower = true;
    b.type = 1;
    EXPECT_EQ(a.diffFields(b), QList<qint32>({46, 0}));
    b = a;
    // These two fields yield no id, so an empty diff does not prove that two sub-layers are equal.
    b.angleOffset = 5;
    b.jobPrep = false;
    EXPECT_TRUE(a.diffFields(b).isEmpty());
}

TEST(UndoChangeCutSetting, ChangesOneFieldAndSendsItsEvents)
{
    FakeMainWindow events;
    CutSetting layer = twoSubLayers();
    UndoManager history;

    history.push(new UndoChangeCutSetting(&layer, CutProp_Speed, 42.5f, 1));
    EXPECT_EQ(layer.subLayer(1).speed, 42.5f);
    EXPECT_EQ(layer.subLayer(0).speed, 100.0f);
    ASSERT_GE(events.seen.size(), 2);
    EXPECT_EQ(events.seen.at(0).type, 1010);
    EXPECT_EQ(events.seen.at(1).type, 1017);
    EXPECT_EQ(events.seen.at(1).arg, &layer);
    EXPECT_EQ(history.undoName(), "Set cut speed");
    events.seen.clear();

    history.undo();
    EXPECT_EQ(layer.subLayer(1).speed, 100.0f);
    // The command's own two events come first, then two more follow for the undo step.
    EXPECT_EQ(events.types(), QList<int>({1010, 1017, 1001, 1008}));
    history.redo();
    EXPECT_EQ(layer.subLayer(1).speed, 42.5f);

    // Never merges with a repeat.
    history.push(new UndoChangeCutSetting(&layer, CutProp_Speed, 10.0f, 1));
    EXPECT_EQ(history.undoList.count, 2);

    events.seen.clear();
    history.push(new UndoChangeCutSetting(&layer, CutProp_Name, "Engrave", 0));
    EXPECT_EQ(layer.name, "Engrave");
    // Only the first three are compared, because the push sends further events after them. The
    // name adds 1015 to the pair that a speed change sends.
    EXPECT_EQ(events.types().mid(0, 3), QList<int>({1010, 1017, 1015}));
    history.undo();
    EXPECT_TRUE(layer.name.isEmpty());
}

TEST(UndoChangeCutSetting, EachKindReachesItsField)
{
    EventRecorder events;
    CutSetting layer = twoSubLayers();
    {
        // The C++ type of the value selects the kind of change, so the integers are cast to qint32
        // and the floats carry an f.
        UndoChangeCutSetting passes(&layer, CutProp_NumPasses, qint32(4), 1);
        // globalRepeat belongs to the whole layer, so the sub-layer number 1 has no influence on
        // where it is written.
        UndoChangeCutSetting repeat(&layer, CutProp_GlobalRepeat, qint32(3), 1);
        UndoChangeCutSetting dpi(&layer, CutProp_Dpi, 300.0f, 0);
        UndoChangeCutSetting air(&layer, CutProp_RunBlower, false, 1);
        UndoChangeCutSetting output(&layer, CutProp_DoOutput, false, 0);
        UndoChangeCutSetting link(&layer, CutProp_LinkPath, QStringLiteral("Birch/3.0000/Cut"), 0);
        EXPECT_EQ(layer.subLayer(1).numPasses, 4);
        EXPECT_EQ(layer.globalRepeat, 3);
        EXPECT_EQ(layer.dpi, 300.0f);
        EXPECT_FALSE(layer.subLayer(1).runBlower);
        EXPECT_TRUE(layer.subLayer(0).runBlower);
        EXPECT_FALSE(layer.doOutput);
        EXPECT_EQ(layer.linkPath, "Birch/3.0000/Cut");
        EXPECT_EQ(link.name(), "Link with cut library");

        // Cleared by hand so that the check after the loop proves that undoing sets it again.
        layer.linkDirty = false;
        // Newest first, as a history would do it.
        for (UndoNode *c : std::initializer_list<UndoNode *>{&link, &output, &air, &dpi, &repeat, &passes})
            c->undo();
        EXPECT_TRUE(layer.linkDirty);
    }
    // linkDirty is still true at this point, so the empty diff also shows that this flag is not
    // reported.
    EXPECT_TRUE(layer.diffFields(twoSubLayers()).isEmpty());

    // The undo text depends on the new path and not just on the property: the same
    // CutProp_LinkPath was named differently above.
    UndoChangeCutSetting unlink(&layer, CutProp_LinkPath, QString(), 0);
    EXPECT_EQ(unlink.name(), "Unlink from cut library");
    UndoChangeCutSetting overscan(&layer, CutProp_Overscan, false, 0);
    EXPECT_EQ(overscan.name(), "Set cut ???");
}

TEST(UndoChangeCutSetting, FrequencyIsTruncatedAndRestored)
{
    EventRecorder events;
    CutSetting layer;
    layer.subLayer(0).frequency = 30000;
    // The command takes a float but the field holds whole numbers: 1250.9 becomes 1250, where
    // rounding would give 1251.
    UndoChangeCutSetting c(&layer, CutProp_Frequency, 1250.9f, 0);
    EXPECT_EQ(layer.subLayer(0).frequency, 1250);
    EXPECT_EQ(c.oldValue.f, 30000.0f);
    c.undo();
    EXPECT_EQ(layer.subLayer(0).frequency, 30000);
}

TEST(UndoChangeCutSetting, BadSubLayerNumbersWorkOnSubLayerZero)
{
    EventRecorder events;
    for (qint32 bad : {5, -1}) {
        SCOPED_TRACE(bad);
        CutSetting layer = twoSubLayers();
        // Differs from the default of 1, so restoring the old value cannot be mistaken for a
        // reset.
        layer.subLayer(0).numPasses = 2;
        DebugCapture capture;
        DebugCapture::lines.clear();
        UndoChangeCutSetting c(&layer, CutProp_NumPasses, qint32(7), bad);
        EXPECT_TRUE(DebugCapture::lines.contains(QStringLiteral("Sub layer %1 specified, but max is 1").arg(bad)))
            << DebugCapture::lines.join("|").toStdString();
        EXPECT_EQ(c.subLayer, 0);
        EXPECT_EQ(layer.subLayer(0).numPasses, 7);
        EXPECT_EQ(layer.subLayer(1).numPasses, 1);
        c.undo();
        EXPECT_EQ(layer.subLayer(0).numPasses, 2);
    }

    // The layer lost its sub-layer after the command was made.
    CutSetting layer = twoSubLayers();
    UndoChangeCutSetting c(&layer, CutProp_Speed, 9.0f, 1);
    layer.subLayers.removeLast();
    // Index 1 is gone, so undo and redo both fall back to sub-layer 0: undo writes 100 there, redo
    // writes 9.
    c.undo();
    c.redo();
    EXPECT_EQ(layer.subLayer(0).speed, 9.0f);
}

TEST(UndoChangeCutSetting, WrongKindOnlyLogs)
{
    EventRecorder events;
    CutSetting layer;
    DebugCapture capture;
    DebugCapture::lines.clear();
    UndoChangeCutSetting c(&layer, CutProp_Speed, qint32(5), 0);
    // Two messages are expected from one construction: one for reading the old value, one for the
    // attempt to write the new one. Neither touches the layer or sends an event.
    EXPECT_TRUE(DebugCapture::lines.contains("UndoCutSetting constructor invalid int of type 8"))
        << DebugCapture::lines.join("|").toStdString();
    EXPECT_TRUE(DebugCapture::lines.contains("UndoCutSetting setting invalid int of type 8"));
    EXPECT_EQ(layer.subLayer(0).speed, 100.0f);
    EXPECT_TRUE(events.seen.isEmpty());
    c.undo();
    EXPECT_EQ(layer.subLayer(0).speed, 100.0f);
}

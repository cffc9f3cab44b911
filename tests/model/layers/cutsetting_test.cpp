/*
 * Tests how a CutSetting behaves in memory: defaults, kind tests, copying and cloning, tab
 * snapshots, library links and auto-rotation, together with the name tables and the small JSON
 * value readers. A layer's kind comes from its first sub-layer, while the has...() tests look
 * through the whole list. Copying depends on whether the palette entry is owned or shared, and
 * several methods change cached state as they answer. The link test installs a library finder for
 * the whole process and has to take it out again.
 */
#include "model/layers/cutsetting.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The list is cleared first because a new CutSetting already has one Line sub-layer, which would
// otherwise stay in front and decide the kind.
CutSetting withTypes(std::initializer_list<qint32> types)
{
    CutSetting c;
    c.subLayers.clear();
    for (qint32 t : types) {
        CutSubLayer s;
        s.type = t;
        c.subLayers.append(s);
    }
    return c;
}

} // namespace

TEST(CutSetting, NewRecordHoldsTheDefaults)
{
    const CutSetting c;
    ASSERT_EQ(c.subLayerCount(), 1);
    const CutSubLayer &s = c.subLayer(0);
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.maxPower, 20.0f);
    EXPECT_EQ(s.speed, 100.0f);
    EXPECT_EQ(s.frequency, 20000);
    EXPECT_EQ(s.numPasses, 1);
    EXPECT_EQ(s.interval, 0.1f);
    EXPECT_TRUE(s.overscan);
    EXPECT_EQ(s.overscanPercent, 2.5f);
    EXPECT_EQ(s.scanOpt, 2);
    EXPECT_TRUE(s.runBlower);
    EXPECT_EQ(s.JumpSpeed, 4000.5f);
    EXPECT_EQ(s.leadStyle, 1);
    EXPECT_EQ(c.tabCount, -1);
    EXPECT_EQ(c.ditherMode, 4);
    EXPECT_EQ(c.dpi, 254.0f);
    EXPECT_EQ(c.globalRepeat, 1);
    EXPECT_TRUE(c.frame);
    EXPECT_TRUE(c.manualTabs);
    EXPECT_TRUE(c.linkDirty);
    EXPECT_TRUE(c.tabSnapshotTaken);
    ASSERT_NE(c.paletteEntry, nullptr);
    // A fresh record owns a private entry with index 0 and no valid colour, so paletteEntry can be
    // used before setPaletteEntry() is called.
    EXPECT_TRUE(c.paletteEntry->owned);
    EXPECT_EQ(c.paletteEntry->index, 0);
    EXPECT_FALSE(c.paletteEntry->color.isValid());

    EXPECT_EQ(c.modeName(), "Cut");
    EXPECT_FALSE(c.isImage());
    EXPECT_FALSE(c.isTool());
    EXPECT_FALSE(c.hasFill());
    EXPECT_FALSE(c.hasOffset());
    EXPECT_FALSE(c.hasFillOrOffset());
    EXPECT_TRUE(c.hasLine());
    EXPECT_EQ(c.speed(), 100.0f);
}

TEST(CutSetting, KindFollowsTheFirstSubLayerAndTestsLookAtAll)
{
    struct Case
    {
        std::initializer_list<qint32> types;
        const char *mode;
        bool image, tool, fill, offset, line;
    };
    // The columns are image, tool, fill, offset and line. Offset does not count as fill, and the
    // combined type 3 counts as neither fill nor line and has no mode name. In {4, 0} the line is
    // found in the second sub-layer although the layer is an Image; {0, 1} is a Cut that also has
    // a fill.
    const Case cases[] = {
        {{1}, "Scan", false, false, true, false, false},
        {{2, 0}, "Offset", false, false, false, true, true},
        {{3}, "", false, false, false, false, false},
        {{4, 0}, "Image", true, false, false, false, true},
        {{5}, "Tool", false, true, false, false, false},
        {{9}, "", false, false, false, false, false},
        {{-1}, "", false, false, false, false, false},
        {{0, 1}, "Cut", false, false, true, false, true},
    };
    for (const Case &c : cases) {
        const CutSetting s = withTypes(c.types);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(s.modeName(), QString::fromLatin1(c.mode));
        EXPECT_EQ(s.isImage(), c.image);
        EXPECT_EQ(s.isTool(), c.tool);
        EXPECT_EQ(s.hasFill(), c.fill);
        EXPECT_EQ(s.hasOffset(), c.offset);
        EXPECT_EQ(s.hasFillOrOffset(), c.fill || c.offset);
        EXPECT_EQ(s.hasLine(), c.line);
    }
    // Output switches do not matter to the kind tests.
    CutSetting off = withTypes({0, 1});
    off.subLayer(1).suboutput = false;
    EXPECT_TRUE(off.hasFill());
}

TEST(CutSetting, CopyFromTakesSubLayersButKeepsNameAndEntry)
{
    CutSetting src = withTypes({0, 1, 2});
    src.name = "src";
    src.linkPath = "Birch/3.0000/Cut";
    src.priority = 7;
    src.dpi = 300.0f;
    src.subLayer(1).speed = 42.0f;

    CutSetting dst;
    dst.name = "dst";
    dst.linkDirty = false;
    LayerPaletteEntry *own = dst.paletteEntry;
    // -1 takes the whole list of sub-layers; any other number picks a single one, as below.
    dst.copyFrom(src, -1);
    EXPECT_EQ(dst.subLayerCount(), 3);
    EXPECT_EQ(dst.subLayer(1).speed, 42.0f);
    EXPECT_EQ(dst.name, "dst");
    EXPECT_EQ(dst.paletteEntry, own);
    // The source has priority 7, so priority stays with the destination just as the name and the
    // palette entry do, while dpi and the link path are taken over.
    EXPECT_EQ(dst.priority, 0);
    EXPECT_EQ(dst.dpi, 300.0f);
    EXPECT_EQ(dst.linkPath, src.linkPath);
    EXPECT_TRUE(dst.linkDirty);

    // Copies are independent once written.
    dst.subLayer(1).speed = 5.0f;
    EXPECT_EQ(src.subLayer(1).speed, 42.0f);

    const CutSetting two = withTypes({1, 2});
    // There is no sub-layer 5, so the result is one default sub-layer and not the three that dst
    // had before.
    dst.copyFrom(two, 5);
    ASSERT_EQ(dst.subLayerCount(), 1);
    EXPECT_EQ(dst.subLayer(0).type, 0);
    dst.copyFrom(two, 1);
    ASSERT_EQ(dst.subLayerCount(), 1);
    EXPECT_EQ(dst.subLayer(0).type, 2);

    // Taking one of its own sub-layers.
    CutSetting self = withTypes({0, 1, 2});
    // The chosen sub-layer must be fetched before the list is replaced; otherwise it would be gone
    // and the result would not be type 2.
    self.copyFrom(self, 2);
    ASSERT_EQ(self.subLayerCount(), 1);
    EXPECT_EQ(self.subLayer(0).type, 2);
}

TEST(CutSetting, CopiesShareOrDeepCopyThePaletteEntry)
{
    // Not owned, so a setting that points at it must not delete it, which would be fatal for an
    // object on the stack. It is declared before the settings and so outlives them.
    LayerPaletteEntry shared{5, QColor(255, 128, 0), 1, false, QString(), 3};
    CutSetting onPalette;
    onPalette.setPaletteEntry(&shared);
    onPalette.name = "C05";
    onPalette.priority = 2;
    onPalette.useCount = 9;

    const CutSetting copy(onPalette);
    EXPECT_EQ(copy.paletteEntry, &shared);
    EXPECT_EQ(copy.name, "C05");
    EXPECT_EQ(copy.priority, 2);
    // Use counts belong to one object and are not copied: the copy starts at 0, a deep-copied
    // entry does too, and the shared entry keeps its 3.
    EXPECT_EQ(copy.useCount, 0);

    CutSetting privateOne;
    privateOne.paletteEntry->index = 12;
    privateOne.paletteEntry->color = QColor(1, 2, 3);
    privateOne.paletteEntry->kind = 1;
    privateOne.paletteEntry->name = "mine";
    privateOne.paletteEntry->useCount = 4;
    CutSetting assigned;
    assigned = privateOne;
    // An owned entry has to be duplicated, since two records owning the same one would both free
    // it.
    ASSERT_NE(assigned.paletteEntry, privateOne.paletteEntry);
    EXPECT_TRUE(assigned.paletteEntry->owned);
    EXPECT_EQ(assigned.paletteEntry->index, 12);
    EXPECT_EQ(assigned.paletteEntry->color, QColor(1, 2, 3));
    EXPECT_EQ(assigned.paletteEntry->kind, 1);
    EXPECT_EQ(assigned.paletteEntry->name, "mine");
    EXPECT_EQ(assigned.paletteEntry->useCount, 0);

    // Assigning a shared-entry record over a private one frees the private
    // entry (the sanitizer build would report a leak) and shares.
    assigned = onPalette;
    EXPECT_EQ(assigned.paletteEntry, &shared);
    // Self-assignment must not release or replace the entry that the record is about to copy from.
    assigned = assigned;
    EXPECT_EQ(assigned.paletteEntry, &shared);
    EXPECT_EQ(shared.useCount, 3);
}

TEST(CutSetting, CloneKeepsOneSubLayer)
{
    CutSetting src = withTypes({0, 1});
    src.name = "C03";
    src.priority = 4;
    src.subLayer(1).tabsEnabled = true;
    src.subLayer(1).speed = 77.0f;
    // clone() returns a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<CutSetting> one(src.clone(1));
    ASSERT_EQ(one->subLayerCount(), 1);
    EXPECT_EQ(one->subLayer(0).speed, 77.0f);
    // The clone's only sub-layer sits at position 0, so this field is what still tells where it
    // came from.
    EXPECT_EQ(one->sourceSubLayer, 1);
    EXPECT_EQ(one->priority, 4);
    EXPECT_EQ(one->name, "C03");
    // The source's switch was set on the sub-layer directly, without updateTabsFlag(), so the
    // clone has to work out its own summary.
    EXPECT_TRUE(one->tabsSummary);
    EXPECT_NE(one->paletteEntry, src.paletteEntry);
}

TEST(CutSetting, TabsAndTheirSnapshot)
{
    CutSetting c = withTypes({0, 1});
    c.setTabsEnabled(true);
    EXPECT_TRUE(c.subLayer(0).tabsEnabled && c.subLayer(1).tabsEnabled);
    EXPECT_TRUE(c.tabsSummary);
    c.subLayer(0).tabsEnabled = false;
    // One sub-layer with tabs is enough, and the sub-layers themselves are asked, not the summary.
    EXPECT_TRUE(c.hasTabsEnabled());
    c.subLayer(1).tabsEnabled = false;
    // Writing tabsEnabled directly leaves tabsSummary as it was until this call.
    c.updateTabsFlag();
    EXPECT_FALSE(c.tabsSummary);

    c.tabSize = 2.0f;
    c.tabCount = 4;
    c.manualTabs = false;
    c.tabSnapshotTaken = false;
    c.takeTabSnapshot(true);
    // True although both sub-layers have their tabs off at this point, so the saved flag is not
    // read from them.
    EXPECT_TRUE(c.savedTabsEnabled);
    EXPECT_EQ(c.savedTabSize, 2.0f);
    EXPECT_EQ(c.savedTabCount, 4);
    EXPECT_FALSE(c.savedManualTabs);
    EXPECT_TRUE(c.tabSnapshotValid);
    EXPECT_TRUE(c.tabSnapshotTaken);
    // The live preview: forced on, the layer's own values.
    EXPECT_TRUE(c.editingTabs);
    EXPECT_TRUE(c.editingTabSettings.tabsEnabled);
    EXPECT_EQ(c.editingTabSettings.tabSize, 2.0f);
    EXPECT_EQ(c.editingTabSettings.tabCount, 4);
    EXPECT_FALSE(c.editingTabSettings.manualTabs);
    EXPECT_TRUE(c.tabSettingsInUse().tabsEnabled);
    // Resets the saved values and the preview to 0.5, -1 and manual tabs, and ends the preview;
    // the layer's own tabSize of 2 is untouched.
    c.resetTabSnapshot();
    EXPECT_FALSE(c.savedTabsEnabled);
    EXPECT_EQ(c.savedTabSize, 0.5f);
    EXPECT_EQ(c.savedTabCount, -1);
    EXPECT_TRUE(c.savedManualTabs);
    EXPECT_FALSE(c.tabSnapshotValid);
    EXPECT_EQ(c.tabSize, 2.0f);
    EXPECT_FALSE(c.editingTabs);
    EXPECT_FALSE(c.editingTabSettings.tabsEnabled);
    EXPECT_EQ(c.editingTabSettings.tabSize, 0.5f);
    EXPECT_TRUE(c.editingTabSettings.manualTabs);
}

namespace {

// Only an address to compare with. No object lives there, so it must not be dereferenced.
CutLibraryEntry *const kEntry = reinterpret_cast<CutLibraryEntry *>(0x1000);
CutSetting *g_libraryRecord = nullptr;

// The finder is given nothing but a path, so the record it returns has to be put into
// g_libraryRecord beforehand. Any other path gives an empty hit.
CutLibraryHit fakeLibrary(const QString &path)
{
    if (path == QLatin1String("Birch/3.0000/Cut"))
        return {kEntry, g_libraryRecord, {}};
    return {};
}

} // namespace

TEST(CutSetting, LinkIsValidOnlyForAnEntryOfTheSameKind)
{
    CutSetting libraryRecord = withTypes({0});
    libraryRecord.subLayer(0).speed = 12.0f;
    g_libraryRecord = &libraryRecord;
    setCutLibraryFinder(fakeLibrary);

    CutSetting layer;
    layer.linkedEntry = kEntry;
    EXPECT_FALSE(layer.hasValidLink());
    // The check also writes: a linkedEntry with no path behind it is cleared, and resolved() falls
    // back to the layer itself.
    EXPECT_EQ(layer.linkedEntry, nullptr);
    EXPECT_EQ(layer.resolved(), &layer);

    layer.linkPath = "Birch/3.0000/Cut";
    EXPECT_TRUE(layer.hasValidLink());
    EXPECT_EQ(layer.linkedEntry, kEntry);
    EXPECT_EQ(layer.resolved(), &libraryRecord);

    // The path still leads to the record, but that one is a Line, so the changed kind alone breaks
    // the link.
    layer.subLayer(0).type = CutType_Fill;
    EXPECT_FALSE(layer.hasValidLink());
    EXPECT_EQ(layer.linkedEntry, nullptr);
    EXPECT_EQ(layer.resolved(), &layer);

    layer.linkPath = "Other/1.0000/Cut";
    EXPECT_FALSE(layer.hasValidLink());
    // libraryRecord is a local, so the global pointer to it must not outlive this test, nor may
    // later tests find the fake library.
    setCutLibraryFinder(nullptr);
    g_libraryRecord = nullptr;
}

TEST(CutSetting, AutoRotateTurnsOutputFillsEachRun)
{
    CutSetting c = withTypes({1, 0, 1});
    for (int i : {0, 1, 2}) {
        c.subLayer(i).autoRotate = true;
        c.subLayer(i).numPasses = 3;
        c.subLayer(i).anglePerPass = 15.0f;
    }
    // The third sub-layer is a fill like the first, but with its output off it must not turn.
    c.subLayer(2).suboutput = false;
    EXPECT_TRUE(c.hasAutoRotateStep());
    EXPECT_TRUE(c.advanceAutoRotate());
    EXPECT_TRUE(c.advanceAutoRotate());
    // Each run adds passes times angle per pass, 3 x 15 = 45 degrees, so two runs give 90.
    EXPECT_EQ(c.subLayer(0).angleOffset, 90.0f);
    EXPECT_EQ(c.subLayer(1).angleOffset, 0.0f); // a line takes no part
    EXPECT_EQ(c.subLayer(2).angleOffset, 0.0f);

    c.doOutput = false;
    EXPECT_FALSE(c.hasAutoRotateStep());
    EXPECT_FALSE(c.advanceAutoRotate());
    // With the layer's output off the call returns false and keeps the angle reached so far.
    EXPECT_EQ(c.subLayer(0).angleOffset, 90.0f);
}

TEST(CutSetting, ClearAdvancedOptionsKeepsFrequencyOnRequest)
{
    for (bool keep : {false, true}) {
        CutSetting c;
        CutSubLayer &s = c.subLayer(0);
        s.frequency = 30000;
        s.overrideFrequency = true;
        s.useAltSource = true;
        s.PPI = 500;
        s.kerf = 0.2f;
        s.leadIn = true;
        s.scanOpt = 0;
        s.angle = 45.0f;
        s.speed = 33.0f;
        c.globalRepeat = 3;
        c.tabCount = 8;
        c.savedTabCount = 8;
        c.clearAdvancedOptions(keep);
        // Fetched again after the call, so the checks hold even if the sub-layer was replaced and
        // not edited in place.
        const CutSubLayer &r = c.subLayer(0);
        EXPECT_EQ(r.frequency, keep ? 30000 : 20000);
        // Besides the frequency, keep also preserves its override switch, the alternative source
        // and the layer's repeat count; PPI, kerf, leads and tabs are reset either way.
        EXPECT_EQ(r.overrideFrequency, keep);
        EXPECT_EQ(r.useAltSource, keep);
        EXPECT_EQ(c.globalRepeat, keep ? 3 : 1);
        EXPECT_EQ(r.PPI, 200);
        EXPECT_EQ(r.kerf, 0.0f);
        EXPECT_FALSE(r.leadIn);
        EXPECT_EQ(r.scanOpt, 2);
        EXPECT_EQ(r.angle, 0.0f);
        // Speed is not one of the advanced options, so it stays in both cases.
        EXPECT_EQ(r.speed, 33.0f);
        EXPECT_EQ(c.tabCount, -1);
        EXPECT_EQ(c.savedTabCount, -1);
    }
}

TEST(CutSetting, NameTables)
{
    EXPECT_EQ(cutTypeDisplayName(0), "Line");
    EXPECT_EQ(cutTypeDisplayName(1), "Fill");
    EXPECT_EQ(cutTypeDisplayName(2), "Offset Fill");
    EXPECT_TRUE(cutTypeDisplayName(3).isEmpty());
    EXPECT_EQ(cutTypeDisplayName(4), "Image");
    EXPECT_EQ(cutTypeDisplayName(5), "Tool");
    EXPECT_TRUE(cutTypeDisplayName(6).isEmpty());

    EXPECT_EQ(imageModeFromDisplayName("Hacktone"), 12);
    // Names must match in case. An unknown one gives 0, which is also the index of Threshold, so
    // the result cannot tell the two apart.
    EXPECT_EQ(imageModeFromDisplayName("hacktone"), 0);
    EXPECT_EQ(imageModeFromDisplayName("3DSlice"), 10);
    EXPECT_EQ(imageModeFromDisplayName("Dot Mode"), 11);
    EXPECT_TRUE(imageModeDisplayName(13).isEmpty());
    EXPECT_TRUE(imageModeDisplayName(-1).isEmpty());
    EXPECT_EQ(imageModeDisplayName(3), "Dithered");
    EXPECT_EQ(imageModeKeyName(4), "stucki");
    EXPECT_EQ(imageModeKeyName(10), "3dslice");
    EXPECT_TRUE(imageModeKeyName(13).isEmpty());
    EXPECT_EQ(imageModeTooltip(0),
              "Threshold: simple black/white - use for outlines,\nor images dithered outside of Vantor.");
    EXPECT_EQ(imageModeTooltip(12), "HackTone: A new shading mode designed for CO2 lasers.");
    EXPECT_TRUE(imageModeTooltip(13).isEmpty());
}

TEST(CutSetting, JsonReadersTakeOnlyValuesOfTheirKind)
{
    const QJsonObject o = QJsonDocument::fromJson(
        R"({"up":3.7,"down":-3.7,"text":"abc","flag":true,"nul":null,"huge":1e20,"f":0.25})").object();
    qint32 i = 9;
    readJsonInt(o, "up", i);
    EXPECT_EQ(i, 3);
    readJsonInt(o, "down", i);
    // Fractions are cut towards zero, so -3.7 gives -3 and not -4.
    EXPECT_EQ(i, -3);
    readJsonInt(o, "text", i);
    readJsonInt(o, "nul", i);
    readJsonInt(o, "missing", i);
    readJsonInt(o, "flag", i);
    // Text, null, a missing key and a boolean each leave the variable as it was, so callers set
    // the default before reading.
    EXPECT_EQ(i, -3);
    readJsonInt(o, "huge", i);
    // 1e20 does not fit in 32 bits and is held at the largest value, so it neither wraps round nor
    // is ignored.
    EXPECT_EQ(i, INT32_MAX);

    float f = 1.0f;
    readJsonFloat(o, "f", f);
    EXPECT_EQ(f, 0.25f);
    readJsonFloat(o, "text", f);
    EXPECT_EQ(f, 0.25f);

    QString s = "keep";
    readJsonString(o, "up", s);
    EXPECT_EQ(s, "keep");
    readJsonString(o, "text", s);
    EXPECT_EQ(s, "abc");

    bool b = false;
    readJsonBool(o, "up", b);
    // A number is not taken as a truth value, so 3.7 leaves b false.
    EXPECT_FALSE(b);
    readJsonBool(o, "flag", b);
    EXPECT_TRUE(b);

    QJsonObject out;
    writeJsonString(out, "name", "C01");
    EXPECT_EQ(out.value("name").toString(), "C01");
}

/*
 * Tests the JSON form of CutSetting and CutSubLayer in both directions: toJson() fills an object,
 * and fromJson() reads one back into a given record or, with a null target, into the application's
 * default layer lists. Layers and sub-layers differ when read: a layer starts again from its
 * defaults, while a sub-layer keeps what the object does not replace. The palette entries and
 * default lists come from LayerListsFixture, so entry(), vectorLayer() and imageLayer() work only
 * in tests built on it. Reading does not limit counts and divisors; that is a separate call to
 * holdToFieldRanges(), checked last.
 */
#include "model/layers/cutsetting.h"

#include "cutsettingtestkit.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// With includeHide left false an ordinary layer has no "hide" key at all, so tests that compare
// whole objects must not expect that flag to survive.
QJsonObject written(const CutSetting &c, bool includeHide = false)
{
    QJsonObject o;
    c.toJson(o, includeHide);
    return o;
}

// Through the text, as a device profile stores it.
QJsonObject throughText(const QJsonObject &o)
{
    // Serialising and parsing again brings number formatting into the round trip: a float that
    // lost digits in the text would come back as another value.
    return QJsonDocument::fromJson(QJsonDocument(o).toJson(QJsonDocument::Compact)).object();
}

QJsonObject parse(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    // After a syntax error the document is empty, so the caller goes on with an empty object, but
    // the test is already marked as failed.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return doc.object();
}

class CutSettingJson : public LayerListsFixture
{
};

} // namespace

TEST_F(CutSettingJson, DefaultLayersWriteOnlyTheFixedKeys)
{
    CutSetting cut;
    cut.setPaletteEntry(entry(5));
    const QJsonObject o = written(cut);
    // keys() returns the names sorted, so this list has to stay in alphabetical order.
    EXPECT_EQ(o.keys(), (QStringList{"index", "maxPower", "maxPower2", "name", "priority", "speed", "type"}));
    EXPECT_EQ(o.value("type"), "Cut");
    EXPECT_EQ(o.value("index"), 5);
    EXPECT_EQ(o.value("name"), "");
    EXPECT_EQ(o.value("maxPower"), 20.0);
    EXPECT_EQ(o.value("speed"), 100.0);
    EXPECT_EQ(o.value("priority"), 0);

    CutSetting image;
    image.subLayer(0).type = CutType_Image;
    const QJsonObject i = written(image);
    EXPECT_EQ(i.value("type"), "Image");
    EXPECT_EQ(i.value("ditherMode"), "stucki");
    // The seven fixed keys plus "ditherMode", which an Image layer writes even at its default; its
    // other image keys appear only once changed.
    EXPECT_EQ(i.size(), 8);

    // Legacy combined kind and unknown kinds have no name; a priority of -1
    // is not written.
    CutSetting legacy;
    legacy.subLayer(0).type = CutType_FillAndLine;
    legacy.priority = -1;
    const QJsonObject l = written(legacy);
    // The empty type matches no kind when read, so the record stays at the default Line, and the
    // missing priority comes back as 0 instead of -1. A legacy layer therefore does not survive a
    // round trip.
    EXPECT_EQ(l.value("type"), "");
    EXPECT_FALSE(l.contains("priority"));
    CutSetting back;
    CutSetting::fromJson(l, &back);
    EXPECT_EQ(back.subLayer(0).type, CutType_Line);
    EXPECT_EQ(back.priority, 0);
}

TEST_F(CutSettingJson, SubLayerWritesEveryKeyOfItsTable)
{
    // Values equal to their default are mostly left out when writing, so each field has to differ
    // from its default for the full key list to show.
    const CutSubLayer s = everyFieldChanged(CutType_Line);
    QJsonObject o;
    s.toJson(o, 2);
    QStringList expected{
        "type", "index", "suboutput", "minPower", "maxPower", "defaultPower1", "minPower2", "maxPower2",
        "defaultPower2", "speed", "defaultSpeed", "kerf", "zOffset", "uOffset", "numPasses", "zPerPass",
        "anglePerPass", "enableLaser1", "enableLaser2", "perforate", "perfLen", "perfSkip", "dotMode", "dotTime",
        "dotSpacing", "startDelay", "endDelay", "throughPower", "throughPower2", "enableCutThroughStart",
        "enableCutThroughEnd", "frequency", "overrideFrequency", "PPI", "enablePPI", "QPulseWidth", "LaserOn_TC",
        "LaserOff_TC", "End_TC", "Polygon_TC", "JumpSpeed", "MinJumpDelay", "MaxJumpDelay", "JumpDistLimit",
        "wobbleStep", "wobbleSize", "wobbleEnable", "useAltSource", "OverrideGalvoTimings", "runBlower",
        "autoBlower", "blowerSpeedOverride", "blowerSpeedPercent", "overcut", "rampLength", "rampOuter", "leadIn",
        "leadOut", "leadLength", "leadAngle", "leadStyle", "scanOpt", "bidir", "crossHatch", "overscan",
        "overscanPercent", "dccValue", "dotWidth", "useDotCorrection", "isCleanup", "floodFill", "interval",
        "angle", "autoRotate", "tabsEnabled", "subname", "forceConstantPower"};
    // The list above is grouped by subject for reading; sorting puts it in the order that keys()
    // uses.
    expected.sort();
    EXPECT_EQ(o.keys(), expected);
    EXPECT_EQ(o.value("index"), 2);
    EXPECT_TRUE(o.value("numPasses").isDouble());
    EXPECT_EQ(o.value("leadStyle"), "line");
    EXPECT_EQ(o.value("scanOpt"), "byGroup");
    // A false value is written too when the default is true; what counts is the difference from
    // the default.
    EXPECT_EQ(o.value("enableLaser1"), false);

    // Floats are widened, so the text carries every digit of the double.
    const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    // 0.1f is not exactly 0.1: as a double it is 0.10000000149011612, and that is what the text
    // shows.
    EXPECT_TRUE(text.contains("\"maxPower\":0.10000000149011612")) << text.constData();

    // The lead group belongs to Cut sub-layers with a lead; names outside
    // their tables are not written.
    CutSubLayer scan = s;
    scan.type = CutType_Fill;
    scan.scanOpt = 7;
    QJsonObject so;
    // An index of -1 means that the sub-layer has no position to store, so the "index" key is left
    // out.
    scan.toJson(so, -1);
    for (const char *k : {"leadIn", "leadOut", "leadLength", "leadAngle", "leadStyle", "scanOpt", "index"})
        EXPECT_FALSE(so.contains(k)) << k;
    CutSubLayer lead;
    lead.leadOut = true;
    lead.leadStyle = 5;
    QJsonObject lo;
    lead.toJson(lo, -1);
    // One lead switched on is enough to write the length and angle even at 0, while the lead that
    // stays off is omitted and style 5 has no name to write.
    EXPECT_EQ(lo.value("leadLength"), 0.0);
    EXPECT_EQ(lo.value("leadAngle"), 0.0);
    EXPECT_FALSE(lo.contains("leadIn"));
    EXPECT_FALSE(lo.contains("leadStyle"));
}

TEST_F(CutSettingJson, RoundTripKeepsEveryCarriedField)
{
    for (qint32 type : {CutType_Line, CutType_Fill, CutType_Image}) {
        CutSetting c;
        c.setPaletteEntry(entry(12));
        changeLayerFields(c);
        // written() does not store hide here, so a true value could not come back.
        c.hide = false;
        c.subLayers.clear();
        c.subLayers.append(everyFieldChanged(type));
        c.subLayers.append(everyFieldChanged(CutType_OffsetFill));
        CutSubLayer third;
        // Needs more than six significant digits, so a shortened number in the text would fail the
        // exact comparison below.
        third.speed = 0.1234567f;
        c.subLayers.append(third);
        // The lead group is carried by Cut sub-layers only.
        for (CutSubLayer &s : c.subLayers) {
            if (s.type != CutType_Line) {
                const CutSubLayer d;
                s.leadIn = d.leadIn;
                s.leadOut = d.leadOut;
                s.leadLength = d.leadLength;
                s.leadAngle = d.leadAngle;
                s.leadStyle = d.leadStyle;
            }
        }

        const QJsonObject o = throughText(written(c));
        // Three sub-layers give two array items, because the first one is written among the
        // layer's own keys.
        EXPECT_EQ(o.value("SubLayers").toArray().size(), 2);
        CutSetting back;
        // A different name beforehand shows that a stored name replaces the old one, whereas an
        // object without a name leaves it, as ReadingStartsFromTheDefaults checks.
        back.name = QStringLiteral("old");
        CutSetting::fromJson(o, &back);
        EXPECT_EQ(back.paletteEntry, entry(12));
        EXPECT_EQ(back.subLayerCount(), 3);
        EXPECT_EQ(back.subLayer(2).speed, 0.1234567f);
        // Writing the copy again and comparing the objects covers each written key without naming
        // the fields one by one.
        EXPECT_EQ(written(back), o) << "type " << type;
        // Image keys are read on Image layers only, so the changed image fields of the other two
        // kinds cannot come back and a field by field comparison would report them.
        if (type == CutType_Image) {
            QString ids;
            for (qint32 id : c.diffFields(back))
                ids += QString::number(id) + u' ';
            EXPECT_TRUE(ids.isEmpty()) << ids.toStdString();
        }
        // The sub-layers come back with tabsEnabled set, yet reading does not bring the layer's
        // summary up to date.
        EXPECT_FALSE(back.tabsSummary);
    }
}

TEST_F(CutSettingJson, ReadingStartsFromTheDefaults)
{
    CutSetting c;
    changeLayerFields(c);
    c.subLayers.append(CutSubLayer());
    // An empty object still resets the record: the extra sub-layer goes, the missing index counts
    // as 0, and only the name is kept.
    CutSetting::fromJson(QJsonObject(), &c);
    EXPECT_EQ(c.name, "Layer & <name>");
    EXPECT_EQ(c.paletteEntry, entry(0));
    ASSERT_EQ(c.subLayerCount(), 1);
    EXPECT_EQ(c.subLayer(0).type, CutType_Line);
    EXPECT_TRUE(c.frame);
    EXPECT_TRUE(c.doOutput);
    EXPECT_EQ(c.globalRepeat, 1);
    EXPECT_TRUE(c.linkPath.isEmpty());

    // Values of the wrong kind and names in the wrong case leave defaults;
    // image keys count only on Image layers.
    CutSetting::fromJson(parse(R"({"hide":1,"speed":"300","ditherMode":"jarvis","dpi":100,
                                    "tabCount":3.7,"leadStyle":"Arc","scanOpt":"byGroup"})"),
                         &c);
    EXPECT_FALSE(c.hide);
    EXPECT_EQ(c.subLayer(0).speed, 100.0f);
    EXPECT_EQ(c.ditherMode, 4);
    // The object has no type, so the layer is a Line and its "dpi" of 100 is ignored; the same key
    // counts in the Image object below.
    EXPECT_EQ(c.dpi, 254.0f);
    EXPECT_EQ(c.tabCount, 3);
    EXPECT_EQ(c.subLayer(0).leadStyle, 1);
    // The default is 2, so 1 shows that "byGroup" was read, while "Arc" above failed on its
    // capital letter.
    EXPECT_EQ(c.subLayer(0).scanOpt, 1);
    CutSetting::fromJson(parse(R"({"type":"Image","ditherMode":"Jarvis","dpi":100})"), &c);
    EXPECT_EQ(c.ditherMode, 4);
    EXPECT_EQ(c.dpi, 100.0f);
    CutSetting::fromJson(parse(R"({"type":"Image","ditherMode":"jarvis","speed":1e300,"numPasses":2.9})"), &c);
    EXPECT_EQ(c.ditherMode, 5);
    EXPECT_EQ(c.subLayer(0).speed, 100.0f); // beyond the float range: not converted
    EXPECT_EQ(c.subLayer(0).numPasses, 2); // truncated
}

TEST_F(CutSettingJson, IndexIsBroughtIntoThePalette)
{
    // Negative and non-numeric indexes become 0 and fractions are cut off, so 29.9 is 29. Above 31
    // the lowest bit picks the tool layer: 44 is even and gives 30, 45 is odd and gives 31. 1e12
    // ends at 31 as well, which fits readJsonInt() stopping at INT32_MAX, an odd number.
    const struct {
        const char *json;
        int paletteIndex;
        bool tool;
    } cases[] = {
        {R"({"index":-3})", 0, false},   {R"({"index":"7"})", 0, false}, {R"({"index":29.9})", 29, false},
        {R"({"index":31})", 31, true},   {R"({"index":44})", 30, true},  {R"({"index":45})", 31, true},
        {R"({"index":1e12})", 31, true},
    };
    for (const auto &tc : cases) {
        CutSetting c;
        CutSetting::fromJson(parse(tc.json), &c);
        EXPECT_EQ(c.paletteEntry, entry(tc.paletteIndex)) << tc.json;
        EXPECT_EQ(c.isTool(), tc.tool) << tc.json;
    }
}

TEST_F(CutSettingJson, ToolLayersKeepOnlyTheirIndex)
{
    CutSetting tool;
    tool.setPaletteEntry(entry(31));
    tool.subLayer(0).type = CutType_Tool;
    tool.hide = true;
    tool.priority = 4;
    tool.name = QStringLiteral("mine");
    tool.subLayer(0).speed = 5.0f;
    const QJsonObject o = written(tool, true);
    EXPECT_EQ(o.keys(), (QStringList{"frame", "hide", "index", "name", "priority", "type"}));
    // A tool layer's name follows from its index, 30 giving T1 and 31 giving T2, so "mine" is
    // never stored.
    EXPECT_EQ(o.value("name"), "T2");
    EXPECT_EQ(o.value("hide"), true);
    // Unlike other layers a tool layer has the "hide" key even when it was not asked for, but then
    // it reads false whatever the layer holds.
    EXPECT_EQ(written(tool).value("hide"), false);

    CutSetting back;
    CutSetting::fromJson(o, &back);
    EXPECT_EQ(back.name, "T2");
    // The object holds hide true and priority 4, yet neither reaches a tool layer read from JSON.
    // The XML form does bring both back.
    EXPECT_FALSE(back.hide);
    EXPECT_TRUE(back.frame);
    EXPECT_FALSE(back.doOutput);
    EXPECT_EQ(back.priority, 0);
    EXPECT_EQ(back.subLayer(0).type, CutType_Tool);
    EXPECT_EQ(back.subLayer(0).speed, 100.0f);

    // A tool kind below index 30 takes "frame" in place of "doOutput".
    CutSetting low;
    CutSetting::fromJson(parse(R"({"type":"Tool","index":3,"frame":false,"doOutput":true})"), &low);
    EXPECT_EQ(low.subLayer(0).type, CutType_Tool);
    // The "doOutput" of true in the object is ignored, since a tool layer is never output.
    EXPECT_FALSE(low.doOutput);
    EXPECT_FALSE(low.frame);
}

TEST_F(CutSettingJson, HideIsStoredOnlyOnRequest)
{
    CutSetting c;
    c.hide = true;
    EXPECT_FALSE(written(c).contains("hide"));
    const QJsonObject o = written(c, true);
    EXPECT_EQ(o.value("hide"), true);
    CutSetting back;
    CutSetting::fromJson(o, &back);
    EXPECT_TRUE(back.hide);
}

TEST_F(CutSettingJson, SubLayersAreOrderedAndFiltered)
{
    CutSetting c;
    // Entries are placed by index and then closed up: 2, 5 and 7 become sub-layers 1, 2 and 3. The
    // bare number and the entries with index 0, -1 or none are dropped, since position 0 belongs
    // to the layer's own keys. Of the two entries with index 2 the later wins, giving speed 22.
    CutSetting::fromJson(parse(R"({"SubLayers":[
        {"index":7,"speed":7}, {"index":2,"speed":2}, 5, {"index":5,"speed":5},
        {"index":0,"speed":99}, {"index":-1,"speed":99}, {"speed":99}, {"index":2,"speed":22}]})"),
                         &c);
    ASSERT_EQ(c.subLayerCount(), 4);
    EXPECT_EQ(c.subLayer(1).speed, 22.0f);
    EXPECT_EQ(c.subLayer(2).speed, 5.0f);
    EXPECT_EQ(c.subLayer(3).speed, 7.0f);

    // An object where the array belongs is ignored, and the reset has already removed the three
    // earlier extras.
    CutSetting::fromJson(parse(R"({"SubLayers":{"index":1}})"), &c);
    EXPECT_EQ(c.subLayerCount(), 1);

    // A sub-layer object may keep the legacy kind; only the layer's turns it
    // into two passes.
    CutSubLayer s;
    // The return value is the stored index, here 3.9 cut to 3, or -1 when there is no numeric one.
    EXPECT_EQ(s.fromJson(parse(R"({"type":"Scan+Cut","index":3.9})")), 3);
    EXPECT_EQ(s.type, CutType_FillAndLine);
    // A sub-layer is not reset before reading, so an unknown type name leaves the kind from the
    // previous call.
    EXPECT_EQ(s.fromJson(parse(R"({"type":"Bogus","index":"3"})")), -1);
    EXPECT_EQ(s.type, CutType_FillAndLine);
}

TEST_F(CutSettingJson, LegacyCutThroughAndTwoPassLayers)
{
    CutSubLayer s;
    // The older single switch sets both ends and overrides the two newer keys, even though they
    // are present and false.
    s.fromJson(parse(R"({"enableCutThroughStart":false,"enableCutThroughEnd":false,"enableCutThrough":true})"));
    EXPECT_TRUE(s.enableCutThroughStart);
    EXPECT_TRUE(s.enableCutThroughEnd);
    // Text is not a true value, so the key switches the ends off; null further down counts as
    // absent and changes nothing.
    s.fromJson(parse(R"({"enableCutThrough":"yes"})"));
    EXPECT_FALSE(s.enableCutThroughStart);
    s.enableCutThroughEnd = true;
    s.fromJson(parse(R"({"enableCutThrough":null})"));
    EXPECT_TRUE(s.enableCutThroughEnd);

    const char *legacy = R"({"type":"Scan+Cut","index":2,"speed":300,"interval":0.2,
        "post_speed":15,"post_maxPower":80,"post_numPasses":4,"post_enableCutThrough":true,
        "post_enableCutThroughEnd":false})";
    CutSetting c;
    CutSetting::fromJson(parse(legacy), &c);
    ASSERT_EQ(c.subLayerCount(), 2);
    EXPECT_EQ(c.subLayer(0).type, CutType_Fill);
    EXPECT_EQ(c.subLayer(0).speed, 300.0f);
    EXPECT_EQ(c.subLayer(0).interval, 0.2f);
    const CutSubLayer &cut = c.subLayer(1);
    EXPECT_EQ(cut.type, CutType_Line);
    EXPECT_EQ(cut.speed, 15.0f);
    EXPECT_EQ(cut.maxPower, 80.0f);
    // "post_numPasses" is not taken over from JSON, so the 4 is lost and the cut pass runs once.
    // The XML reader does take it.
    EXPECT_EQ(cut.numPasses, 1);
    EXPECT_TRUE(cut.enableCutThroughStart);
    // For the cut pass the separate "post_" key has the last word: the combined switch turns both
    // ends on, then this one turns the end off again.
    EXPECT_FALSE(cut.enableCutThroughEnd);
    EXPECT_EQ(cut.interval, 0.1f);

    QJsonObject withList = parse(legacy);
    // A "SubLayers" list replaces the pass built from the "post_" keys, so the second sub-layer
    // has the default speed of 100 and not 15.
    withList.insert("SubLayers", QJsonArray{QJsonObject{{"index", 1}, {"type", "Offset"}}});
    CutSetting::fromJson(withList, &c);
    ASSERT_EQ(c.subLayerCount(), 2);
    EXPECT_EQ(c.subLayer(0).type, CutType_Fill);
    EXPECT_EQ(c.subLayer(1).type, CutType_OffsetFill);
    EXPECT_EQ(c.subLayer(1).speed, 100.0f);

    // Even with nothing changed a legacy layer gets its cut pass.
    CutSetting::fromJson(parse(R"({"type":"Scan+Cut"})"), &c);
    EXPECT_EQ(c.subLayerCount(), 2);
}

TEST_F(CutSettingJson, WithoutTargetTheListIsChosenByType)
{
    CutSetting::fromJson(parse(R"({"index":3,"name":"Vec","speed":250})"), nullptr);
    EXPECT_EQ(vectorLayer(3)->name, "Vec");
    EXPECT_EQ(vectorLayer(3)->subLayer(0).speed, 250.0f);
    EXPECT_EQ(imageLayer(3)->name, "L3");

    // Changed first, so that the 254 expected below proves that a record in the lists is reset
    // before it is read.
    imageLayer(4)->dpi = 100.0f;
    CutSetting::fromJson(parse(R"({"type":"Image","index":4,"name":"Img","negative":true})"), nullptr);
    EXPECT_EQ(imageLayer(4)->name, "Img");
    EXPECT_TRUE(imageLayer(4)->negative);
    EXPECT_EQ(imageLayer(4)->dpi, 254.0f);
    EXPECT_EQ(imageLayer(4)->paletteEntry, entry(4));
    EXPECT_EQ(vectorLayer(4)->name, "L4");

    // "image" is not "Image"; a tool index lands on the vector list only.
    CutSetting::fromJson(parse(R"({"type":"image","index":5,"name":"x"})"), nullptr);
    EXPECT_EQ(vectorLayer(5)->name, "x");
    CutSetting::fromJson(parse(R"({"type":"Image","index":30,"name":"y"})"), nullptr);
    // The whole list is searched, because a tool index has no record of its own among the image
    // layers.
    for (const CutSetting *c : std::as_const(appState().defaultImageCuts))
        EXPECT_NE(c->name, "y");
    CutSetting::fromJson(parse(R"({"type":"Tool","index":30,"name":"y","doOutput":true})"), nullptr);
    EXPECT_EQ(vectorLayer(30)->name, "T1");
    EXPECT_FALSE(vectorLayer(30)->doOutput);
}

TEST_F(CutSettingJson, CountsAndDivisorsFromFilesAreHeldToUsableValues)
{
    CutSetting layer;
    CutSetting::fromJson(parse(R"({"index":1,"type":"Image","numPasses":-2,"globalRepeat":0,"speed":0,
        "interval":-0.5,"dpi":0,"tabCount":-9,"SubLayers":[{"index":1,"numPasses":0,"speed":-4}]})"),
                         &layer);
    // Read as written; the door the record enters by holds it.
    EXPECT_EQ(layer.subLayer(0).numPasses, -2);
    // Pass and repeat counts go to their least value of 1 and a tabCount of -9 to -1, while speed,
    // interval and dpi, which must be above zero, return to their defaults.
    layer.holdToFieldRanges();
    ASSERT_EQ(layer.subLayerCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(layer.subLayer(i).numPasses, 1) << i;
        EXPECT_EQ(layer.subLayer(i).speed, 100.0f) << i;
    }
    EXPECT_EQ(layer.subLayer(0).interval, 0.1f);
    EXPECT_EQ(layer.globalRepeat, 1);
    EXPECT_EQ(layer.tabCount, -1);
    EXPECT_EQ(layer.dpi, 254.0f);
}

#include "model/layers/cutsetting.h"

#include "cutsettingtestkit.h"
#include "model/layers/cutlibrary.h"
#include "model/layers/cutsetting_fields.h"

#include <QBuffer>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

std::string written(const CutSetting &c, const QString &element = u"CutSetting"_qs)
{
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(element);
    c.toXml(w);
    w.writeEndElement();
    return out.toStdString();
}

// Element names below the layer element, in document order; a "SubLayer"
// shows with its attributes.
QStringList elementNames(const std::string &xml)
{
    QStringList names;
    QXmlStreamReader r(QString::fromStdString(xml));
    r.readNextStartElement();
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        QString n = r.name().toString();
        if (n == u"SubLayer")
            n += u':' + r.attributes().value(u"type"_qs).toString() + u':' + r.attributes().value(u"index"_qs).toString();
        names.append(n);
    }
    return names;
}

// Reads the first element of xml as a layer; returns what follows it.
QString readLayer(const QString &xml, CutSetting *target)
{
    QXmlStreamReader r(u"<doc>"_qs + xml + u"<after/></doc>"_qs);
    r.readNextStartElement();
    r.readNextStartElement();
    CutSetting::fromXml(r, target);
    EXPECT_TRUE(r.isEndElement() || r.hasError()) << xml.toStdString();
    if (r.hasError())
        return QString();
    r.readNextStartElement();
    return r.name().toString();
}

QString layerXml(const char *type, const QString &children, const char *element = "CutSetting")
{
    return QStringLiteral("<%1 type=\"%2\">%3</%1>").arg(QLatin1StringView(element), QLatin1StringView(type),
                                                        children);
}

class CutSettingXml : public LayerListsFixture
{
};

} // namespace

TEST_F(CutSettingXml, DefaultLayersMatchTheGoldenText)
{
    CutSetting cut;
    EXPECT_EQ(written(cut), R"(<CutSetting type="Cut"><index Value="0"/><name Value=""/><maxPower Value="20"/>)"
                            R"(<maxPower2 Value="20"/><speed Value="100"/><priority Value="0"/></CutSetting>)");

    CutSetting image;
    image.setPaletteEntry(entry(3));
    image.name = u"C03"_qs;
    image.subLayer(0).type = CutType_Image;
    EXPECT_EQ(written(image, u"CutSetting_Img"_qs),
              R"(<CutSetting_Img type="Image"><index Value="3"/><name Value="C03"/><maxPower Value="20"/>)"
              R"(<maxPower2 Value="20"/><speed Value="100"/><priority Value="0"/><ditherMode Value="stucki"/>)"
              R"(</CutSetting_Img>)");

    CutSetting two;
    CutSubLayer scan;
    scan.type = CutType_Fill;
    two.subLayers.append(scan);
    EXPECT_EQ(written(two), R"(<CutSetting type="Cut"><index Value="0"/><name Value=""/><maxPower Value="20"/>)"
                            R"(<maxPower2 Value="20"/><speed Value="100"/><priority Value="0"/>)"
                            R"(<SubLayer type="Scan" index="1"><maxPower Value="20"/><maxPower2 Value="20"/>)"
                            R"(<speed Value="100"/></SubLayer></CutSetting>)");

    // Six digits or the few more a value needs, booleans as digits, NaN
    // always; the old kind writes no type name, -1 no priority, unknown names
    // nothing.
    CutSetting odd;
    odd.subLayer(0).type = CutType_FillAndLine;
    odd.priority = -1;
    odd.globalRepeat = 1;
    odd.tabSize = 0.00001f;
    odd.tabSpacing = 1234567.0f;
    odd.tabCutPower = std::numeric_limits<float>::quiet_NaN();
    odd.skipInnerTabs = true;
    odd.subLayer(0).minPower = 0.1234567f;
    odd.subLayer(0).scanOpt = 9;
    odd.subLayer(0).dotSpacing = std::numeric_limits<float>::quiet_NaN();
    odd.linkPath = u"a&b"_qs;
    EXPECT_EQ(written(odd),
              R"(<CutSetting type=""><index Value="0"/><name Value=""/><LinkPath Value="a&amp;b"/>)"
              R"(<minPower Value="0.1234567"/><maxPower Value="20"/><maxPower2 Value="20"/><speed Value="100"/>)"
              R"(<dotSpacing Value="nan"/><tabSize Value="1e-05"/><tabSpacing Value="1234567"/>)"
              R"(<skipInnerTabs Value="1"/><tabCutPower Value="nan"/></CutSetting>)");
}

TEST_F(CutSettingXml, KeysFollowTheWritingOrder)
{
    CutSetting c;
    c.setPaletteEntry(entry(2));
    changeLayerFields(c);
    c.subLayers.clear();
    c.subLayers.append(everyFieldChanged(CutType_Line));
    c.subLayers.append(everyFieldChanged(CutType_Fill));
    c.subLayers.append(CutSubLayer());
    const QStringList subKeys{
        "suboutput", "minPower", "maxPower", "minPower2", "maxPower2", "speed", "defaultSpeed", "kerf", "zOffset",
        "uOffset", "enableLaser1", "enableLaser2", "startDelay", "endDelay", "throughPower", "throughPower2",
        "enableCutThroughStart", "enableCutThroughEnd", "frequency", "overrideFrequency", "PPI", "enablePPI",
        "QPulseWidth", "LaserOn_TC", "LaserOff_TC", "End_TC", "Polygon_TC", "JumpSpeed", "MinJumpDelay",
        "MaxJumpDelay", "JumpDistLimit", "wobbleStep", "wobbleSize", "wobbleEnable", "useAltSource",
        "OverrideGalvoTimings", "runBlower", "autoBlower", "blowerSpeedOverride", "blowerSpeedPercent", "overcut",
        "rampLength", "rampOuter", "numPasses", "zPerPass", "anglePerPass", "perforate", "perfLen", "perfSkip",
        "dotMode", "dotTime", "dotSpacing", "leadIn", "leadOut", "leadLength", "leadAngle", "leadStyle", "scanOpt",
        "bidir", "crossHatch", "overscan", "overscanPercent", "dccValue", "dotWidth", "useDotCorrection",
        "isCleanup", "floodFill", "interval", "angle", "autoRotate", "tabsEnabled", "subname",
        "forceConstantPower"};
    const QStringList layerKeys{"priority",     "doOutput",      "hide",           "globalRepeat", "manualTabs",
                                "tabSize",      "tabCount",      "tabCountMax",    "limitMaxTabs", "tabSpacing",
                                "skipInnerTabs", "tabsUseSpacing", "tabCutPower", "usePen",       "cellsPerInch",
                                "halftoneAngle"};
    QStringList fillKeys = subKeys;
    for (const char *k : {"leadIn", "leadOut", "leadLength", "leadAngle", "leadStyle"})
        fillKeys.removeOne(k);
    const QStringList expected = QStringList{"index", "name", "LinkPath"} + subKeys + layerKeys
        + QStringList{"SubLayer:Scan:1"} + fillKeys
        + QStringList{"SubLayer:Cut:2", "maxPower", "maxPower2", "speed"};
    EXPECT_EQ(elementNames(written(c)), expected);

    // Image layers add their keys after the layer keys.
    c.subLayers.resize(1);
    c.subLayer(0).type = CutType_Image;
    QStringList imageExpected = QStringList{"index", "name", "LinkPath"} + fillKeys + layerKeys
        + QStringList{"negative", "passThrough", "ditherMode", "cleanupPass", "dpi", "linkDPItoInterval"};
    EXPECT_EQ(elementNames(written(c)), imageExpected);
}

TEST_F(CutSettingXml, RoundTripKeepsTheKeyedFields)
{
    CutSetting c;
    c.setPaletteEntry(entry(7));
    changeLayerFields(c);
    c.subLayers.clear();
    for (qint32 type : {CutType_Image, CutType_Line, CutType_OffsetFill}) {
        CutSubLayer s = everyFieldChanged(type);
        // Never written in this form.
        s.defaultPower1 = false;
        s.defaultPower2 = false;
        if (type != CutType_Line) {
            const CutSubLayer d;
            s.leadIn = d.leadIn;
            s.leadOut = d.leadOut;
            s.leadLength = d.leadLength;
            s.leadAngle = d.leadAngle;
            s.leadStyle = d.leadStyle;
        }
        c.subLayers.append(s);
    }
    const std::string xml = written(c);

    // With a target the index leaves the record's palette entry alone.
    CutSetting back;
    back.setPaletteEntry(entry(7));
    readLayer(QString::fromStdString(xml), &back);
    EXPECT_EQ(back.paletteEntry, entry(7));
    ASSERT_EQ(back.subLayerCount(), 3);
    EXPECT_EQ(written(back), xml);
    // Six digits or the few more a value needs: every value comes back.
    EXPECT_EQ(back.subLayer(0).speed, c.subLayer(0).speed);
    EXPECT_EQ(back.subLayer(0).minPower2, c.subLayer(0).minPower2);
    EXPECT_EQ(back.subLayer(0).subname, c.subLayer(0).subname);
    EXPECT_EQ(back.name, c.name);
    EXPECT_EQ(back.ditherMode, 12);
    EXPECT_EQ(back.subLayer(1).leadStyle, 0);
    EXPECT_EQ(back.subLayer(1).numPasses, 7);
}

TEST_F(CutSettingXml, ToolLayers)
{
    CutSetting tool;
    tool.setPaletteEntry(entry(30));
    tool.subLayer(0).type = CutType_Tool;
    tool.name = u"mine"_qs;
    tool.hide = true;
    tool.frame = false;
    tool.priority = 4;
    tool.linkPath = u"x"_qs;
    const std::string xml = written(tool);
    EXPECT_EQ(xml, R"(<CutSetting type="Tool"><index Value="30"/><name Value="T1"/><hide Value="1"/>)"
                   R"(<frame Value="0"/><priority Value="4"/></CutSetting>)");

    // Reading keeps only frame, hide and priority; the rest is normalised.
    QString extra = QString::fromStdString(xml);
    extra.replace(u"</CutSetting>"_qs, uR"(<speed Value="5"/><doOutput Value="1"/><SubLayer type="Cut" index="1"/></CutSetting>)"_qs);
    CutSetting back;
    readLayer(extra, &back);
    EXPECT_EQ(back.name, "T1");
    EXPECT_TRUE(back.hide);
    EXPECT_FALSE(back.frame);
    EXPECT_EQ(back.priority, 4);
    EXPECT_FALSE(back.doOutput);
    ASSERT_EQ(back.subLayerCount(), 1);
    EXPECT_EQ(back.subLayer(0).type, CutType_Tool);
    EXPECT_EQ(back.subLayer(0).speed, 100.0f);
    EXPECT_TRUE(back.linkPath.isEmpty());

    // Indexes above 31 become tool layers by their lowest bit.
    for (const auto &[index, name] : {std::pair{44, "T1"}, std::pair{45, "T2"}, std::pair{31, "T2"}}) {
        CutSetting t;
        readLayer(layerXml("Cut", QStringLiteral(R"(<index Value="%1"/><speed Value="5"/>)").arg(index)), &t);
        EXPECT_EQ(t.name, QLatin1StringView(name));
        EXPECT_TRUE(t.isTool());
        EXPECT_FALSE(t.doOutput);
        EXPECT_EQ(t.subLayer(0).speed, 100.0f);
    }

    // A tool record read from an element without an index is normalised
    // but gets no made-up "T-30" name.
    CutSetting noIndex;
    noIndex.name = u"kept"_qs;
    noIndex.subLayer(0).type = CutType_Tool;
    readLayer(layerXml("Tool", uR"(<speed Value="5"/>)"_qs), &noIndex);
    EXPECT_EQ(noIndex.name, "kept");
    EXPECT_EQ(noIndex.subLayer(0).type, CutType_Tool);
    EXPECT_EQ(noIndex.subLayer(0).speed, 100.0f);
}

TEST_F(CutSettingXml, IndexTypeAndTarget)
{
    // With a target a negative index reads as 0 and the entry stays.
    CutSetting c;
    LayerPaletteEntry *own = c.paletteEntry;
    readLayer(layerXml("Scan", uR"(<index Value="-3"/><speed Value="50"/>)"_qs), &c);
    EXPECT_EQ(c.paletteEntry, own);
    EXPECT_EQ(c.subLayer(0).type, CutType_Fill);
    EXPECT_EQ(c.subLayer(0).speed, 50.0f);

    // Without an index child the type attribute is not applied; unknown
    // names leave the type.
    CutSetting noIndex;
    readLayer(layerXml("Scan", uR"(<speed Value="60"/>)"_qs), &noIndex);
    EXPECT_EQ(noIndex.subLayer(0).type, CutType_Line);
    EXPECT_EQ(noIndex.subLayer(0).speed, 60.0f);
    CutSetting unknown;
    unknown.subLayer(0).type = CutType_OffsetFill;
    readLayer(layerXml("", uR"(<index Value="1"/>)"_qs), &unknown);
    EXPECT_EQ(unknown.subLayer(0).type, CutType_OffsetFill);
    readLayer(layerXml("image", uR"(<index Value="1"/>)"_qs), &unknown);
    EXPECT_EQ(unknown.subLayer(0).type, CutType_OffsetFill);

    // Without a target a negative index changes nothing and the file goes
    // on after the element.
    EXPECT_EQ(readLayer(layerXml("Cut", uR"(<name Value="a"/><index Value="-3"/><name Value="b"/>)"_qs), nullptr),
              u"after"_qs);
    for (const CutSetting *l : std::as_const(appState().defaultVectorCuts))
        EXPECT_TRUE(l->name.startsWith(u'L'));
}

TEST_F(CutSettingXml, WithoutTargetTheElementPicksTheRecord)
{
    vectorLayer(6)->subLayer(0).kerf = 3.0f;
    readLayer(layerXml("Offset", uR"(<speed Value="1"/><index Value="6"/><name Value="V6"/><SubLayer index="1"/>)"_qs),
              nullptr);
    CutSetting *v = vectorLayer(6);
    EXPECT_EQ(v->name, "V6");
    EXPECT_EQ(v->subLayer(0).type, CutType_OffsetFill);
    EXPECT_EQ(v->subLayer(0).speed, 100.0f); // before the index: no record yet
    EXPECT_EQ(v->subLayer(0).kerf, 0.0f);    // reset by the index
    EXPECT_EQ(v->subLayerCount(), 2);

    readLayer(layerXml("Image", uR"(<index Value="6"/><name Value="I6"/><negative Value="1"/>)"_qs,
                       "CutSetting_Img"),
              nullptr);
    EXPECT_EQ(imageLayer(6)->name, "I6");
    EXPECT_TRUE(imageLayer(6)->negative);
    EXPECT_EQ(vectorLayer(6)->name, "V6");

    // The image list has no tool layers: the element is read and dropped.
    EXPECT_EQ(readLayer(layerXml("Tool", uR"(<index Value="31"/><hide Value="1"/>)"_qs, "CutSetting_Img"), nullptr),
              u"after"_qs);
    EXPECT_FALSE(vectorLayer(31)->hide);
}

TEST_F(CutSettingXml, SubLayerElements)
{
    CutSetting c;
    readLayer(layerXml("Cut", uR"(<index Value="0"/>
        <SubLayer type="Scan" index="3"><speed Value="31"/></SubLayer>
        <SubLayer type="Offset" index="1"><speed Value="11"/><bogus Value="1"/></SubLayer>
        <SubLayer type="Image" index=" 3 "><speed Value="32"/></SubLayer>
        <SubLayer type="Scan" index="0"/><SubLayer index="-2"/><SubLayer/><SubLayer index="x"/>
        <SubLayer type="Scan+Cut" index="9"><speed Value="9"/></SubLayer>)"_qs),
              &c);
    ASSERT_EQ(c.subLayerCount(), 4);
    EXPECT_EQ(c.subLayer(1).type, CutType_OffsetFill);
    EXPECT_EQ(c.subLayer(1).speed, 11.0f);
    EXPECT_EQ(c.subLayer(2).type, CutType_Image);
    EXPECT_EQ(c.subLayer(2).speed, 32.0f);
    EXPECT_EQ(c.subLayer(3).type, CutType_Line); // "Scan+Cut" is no sub-layer kind
    EXPECT_EQ(c.subLayer(3).speed, 9.0f);
}

TEST_F(CutSettingXml, LegacyForms)
{
    const QString post = uR"(<index Value="2"/><speed Value="300"/><post_speed Value="15"/>
        <post_numPasses Value="3"/><post_enableCutThrough Value="1"/><post_enableCutThroughEnd Value="0"/>
        <post_interval Value="5"/>)"_qs;
    CutSetting c;
    readLayer(layerXml("Scan+Cut", post), &c);
    ASSERT_EQ(c.subLayerCount(), 2);
    EXPECT_EQ(c.subLayer(0).type, CutType_Fill);
    EXPECT_EQ(c.subLayer(0).speed, 300.0f);
    EXPECT_EQ(c.subLayer(1).type, CutType_Line);
    EXPECT_EQ(c.subLayer(1).speed, 15.0f);
    EXPECT_EQ(c.subLayer(1).numPasses, 3);
    EXPECT_TRUE(c.subLayer(1).enableCutThroughStart);
    EXPECT_FALSE(c.subLayer(1).enableCutThroughEnd);
    EXPECT_EQ(c.subLayer(1).interval, 0.1f);
    EXPECT_EQ(c.subLayer(0).interval, 0.1f);

    CutSetting withSub;
    readLayer(layerXml("Scan+Cut", post + uR"(<SubLayer index="1" type="Offset"/>)"_qs), &withSub);
    ASSERT_EQ(withSub.subLayerCount(), 2);
    EXPECT_EQ(withSub.subLayer(1).type, CutType_OffsetFill);
    CutSetting allDefault;
    readLayer(layerXml("Scan+Cut", uR"(<index Value="2"/><post_speed Value="100"/>)"_qs), &allDefault);
    EXPECT_EQ(allDefault.subLayerCount(), 1);

    CutSetting through;
    through.subLayer(0).enableCutThroughEnd = true;
    readLayer(layerXml("Cut", uR"(<enableCutThrough Value="1"/>)"_qs), &through);
    EXPECT_TRUE(through.subLayer(0).enableCutThroughStart);
    readLayer(layerXml("Cut", uR"(<enableCutThrough Value="yes"/>)"_qs), &through);
    EXPECT_FALSE(through.subLayer(0).enableCutThroughStart);
    EXPECT_FALSE(through.subLayer(0).enableCutThroughEnd);

    // defaultPower1/2 are read though never written; the old kind writes an
    // empty type and reads back as the record's own.
    CutSetting dp;
    readLayer(layerXml("Cut", uR"(<defaultPower1 Value="1"/><frame Value="0"/>)"_qs), &dp);
    EXPECT_TRUE(dp.subLayer(0).defaultPower1);
    EXPECT_FALSE(dp.frame);
    CutSetting old;
    old.subLayer(0).type = CutType_FillAndLine;
    CutSetting oldBack;
    readLayer(QString::fromStdString(written(old)), &oldBack);
    EXPECT_EQ(oldBack.subLayer(0).type, CutType_Line);
}

TEST_F(CutSettingXml, UntrustedValues)
{
    CutSetting c;
    c.subLayer(0).bidir = false;
    readLayer(layerXml("Image", uR"(<index Value="1"/>
        <bidir Value="2"/><overscan Value="true"/><speed Other="1" Value="5"/>
        <ditherMode Value="Stucki"/><leadStyle Value="Arc"/><scanOpt Value="byGroup"/>
        <numPasses Value="-4"/><numPasses Value="99999999999"/><interval Value=" 0.5 ">text<x Value="1"/></interval>
        <dpi Value="1,5"/><kerf Value="nan"/><unknown Value="1"><speed Value="7"/></unknown>
        <name Value="first"/><name Value="second"/>)"_qs),
              &c);
    const CutSubLayer &s = c.subLayer(0);
    EXPECT_EQ(c.subLayer(0).type, CutType_Image);
    EXPECT_TRUE(s.bidir);
    EXPECT_TRUE(s.overscan);
    EXPECT_EQ(s.speed, 100.0f);
    EXPECT_EQ(c.ditherMode, 4);
    EXPECT_EQ(s.leadStyle, 1);
    EXPECT_EQ(s.scanOpt, 1);
    // Read as the file has it; the door the record enters by holds it.
    EXPECT_EQ(s.numPasses, -4);
    EXPECT_TRUE(std::isnan(s.kerf));
    EXPECT_EQ(s.interval, 0.5f);
    EXPECT_EQ(c.dpi, 254.0f);
    EXPECT_EQ(c.name, "second");
    EXPECT_TRUE(c.holdToFieldRanges());
    EXPECT_EQ(c.subLayer(0).numPasses, 1); // -4 cannot be run
    EXPECT_EQ(c.subLayer(0).kerf, 0.0f);   // not a number: the default

    // A broken file stops the loop; what was read is kept and the caller
    // sees the error.
    CutSetting broken;
    QXmlStreamReader r(uR"(<doc><CutSetting type="Cut"><index Value="0"/><speed Value="5"/>
        <SubLayer index="1"><speed Value="6"/></SubLayer><kerf Value="1"</CutSetting></doc>)"_qs);
    r.readNextStartElement();
    r.readNextStartElement();
    CutSetting::fromXml(r, &broken);
    EXPECT_TRUE(r.hasError());
    ASSERT_EQ(broken.subLayerCount(), 2);
    EXPECT_EQ(broken.subLayer(0).speed, 5.0f);
    EXPECT_EQ(broken.subLayer(1).speed, 6.0f);

    // A target without sub-layers gets one before anything is read.
    CutSetting empty;
    empty.subLayers.clear();
    readLayer(layerXml("Cut", uR"(<speed Value="3"/>)"_qs), &empty);
    ASSERT_EQ(empty.subLayerCount(), 1);
    EXPECT_EQ(empty.subLayer(0).speed, 3.0f);
}

TEST_F(CutSettingXml, CountsAndDivisorsFromFilesAreHeldToUsableValues)
{
    struct Case
    {
        const char16_t *xml;
        qint32 passes, repeat, tabCount;
        float speed, interval, dpi;
    };
    const Case cases[] = {
        {u"<numPasses Value=\"0\"/><globalRepeat Value=\"-3\"/><tabCount Value=\"-7\"/>", 1, 1, -1, 100, 0.1f, 254},
        {u"<speed Value=\"0\"/><interval Value=\"-1\"/><dpi Value=\"0\"/>", 1, 1, -1, 100, 0.1f, 254},
        {u"<speed Value=\"nan\"/><interval Value=\"inf\"/><dpi Value=\"-inf\"/>", 1, 1, -1, 100, 0.1f, 254},
        // Usable values are kept as they are.
        {u"<numPasses Value=\"3\"/><globalRepeat Value=\"2\"/><tabCount Value=\"4\"/>"
         u"<speed Value=\"5\"/><interval Value=\"0.05\"/><dpi Value=\"500\"/>",
         3, 2, 4, 5, 0.05f, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.xml).toStdString());
        CutSetting layer;
        readLayer(layerXml("Image", QString::fromUtf16(c.xml)), &layer);
        layer.holdToFieldRanges();
        EXPECT_EQ(layer.subLayer(0).numPasses, c.passes);
        EXPECT_EQ(layer.globalRepeat, c.repeat);
        EXPECT_EQ(layer.tabCount, c.tabCount);
        EXPECT_EQ(layer.subLayer(0).speed, c.speed);
        EXPECT_EQ(layer.subLayer(0).interval, c.interval);
        EXPECT_EQ(layer.dpi, c.dpi);
    }
}

namespace {

// A keyed number of a layer or of its first sub-layer.
double keyedValue(const CutSetting &layer, QLatin1StringView key)
{
    const auto number = [](const auto &record, const auto &field) {
        return std::visit(
            [&](auto m) {
                using T = std::remove_cvref_t<decltype(record.*m)>;
                if constexpr (std::is_same_v<T, float> || std::is_same_v<T, qint32>)
                    return double(record.*m);
                return std::numeric_limits<double>::quiet_NaN();
            },
            field.member);
    };
    if (const CutSubLayerField *f = findCutSubLayerField(QString(key)))
        return number(layer.subLayer(0), *f);
    if (const CutLayerField *f = findCutLayerField(QString(key)))
        return number(layer, *f);
    ADD_FAILURE() << "no field " << key.data();
    return 0.0;
}

bool isWhole(QLatin1StringView key)
{
    if (const CutSubLayerField *sub = findCutSubLayerField(QString(key)))
        return std::holds_alternative<qint32 CutSubLayer::*>(sub->member);
    const CutLayerField *layer = findCutLayerField(QString(key));
    return layer && std::holds_alternative<qint32 CutSetting::*>(layer->member);
}

// A value as the field's type keeps it, and as a file writes it.
double narrowed(QLatin1StringView key, double v)
{
    return isWhole(key) ? double(qint32(std::llround(v))) : double(float(v));
}

QString number(QLatin1StringView key, double v)
{
    return isWhole(key) ? QString::number(std::llround(v)) : QString::number(v, 'g', 17);
}

struct Loaded
{
    double value = 0.0;
    QStringList held;
};

// One library entry whose layer element gives the key the text, read
// through the library's door.
Loaded throughLibrary(QLatin1StringView key, const QString &text)
{
    QByteArray xml = QStringLiteral("<VantorLibrary><Material name=\"Oak\"><Entry Thickness=\"3\" Desc=\"Cut\">"
                                    "<CutSetting type=\"Cut\"><%1 Value=\"%2\"/></CutSetting></Entry></Material>"
                                    "</VantorLibrary>")
                         .arg(key, text)
                         .toUtf8();
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    CutLibrary library;
    EXPECT_TRUE(library.read(&buffer));
    const CutLibraryEntry *entry = library.findByPath(u"Oak/3.0000/Cut"_qs);
    if (!entry) {
        ADD_FAILURE() << "no entry";
        return {};
    }
    return {keyedValue(entry->settings, key), library.heldValues()};
}

} // namespace

// The ranges a file is held to, by hand from the boxes: the galvo editor's
// frequency between the device's Min Freq (0.01 kHz) and Max Freq (5000 kHz)
// boxes, the laser editor's Pulse Frequency 0.1 to 4000 kHz; the galvo
// editor's 100000 ns pulse and the window's fine 0.05; the galvo editor's
// 5000 passes; the Material Test's galvo interval of 0.0001 mm; a dot time of
// 1 to 5000 ms and its default 0; the tab counts' -1 of a fresh layer.
TEST(CutFieldTable, EachFieldLoadsAsWideAsItsWidestBoxOnAnyMachine)
{
    const struct
    {
        const char *key;
        double low, high, period;
    } expected[] = {
        {"frequency", 10, 5000000, 0},  {"QPulseWidth", 0.05, 100000, 0}, {"numPasses", 1, 5000, 0},
        {"interval", 0.0001, 100, 0},   {"speed", 0.02, 20000, 0},        {"dotTime", 0, 5000, 0},
        {"tabCutPower", 0, 90, 0},      {"tabCount", -1, 50000, 0},       {"tabSpacing", 1.1, 2000, 0},
        {"dpi", 1, 254000, 0},          {"cellsPerInch", 10, 500, 0},     {"globalRepeat", 1, 5000, 0},
        {"startDelay", 0, 20000, 0},    {"wobbleSize", 0, 100, 0},        {"dotWidth", 0, 1, 0},
        {"angle", -180, 180, 360},      {"anglePerPass", -180, 180, 360}, {"halftoneAngle", -90, 90, 180},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.key);
        const CutFieldRange *r = findCutFieldRange(QString::fromLatin1(e.key));
        ASSERT_NE(r, nullptr);
        EXPECT_DOUBLE_EQ(r->low, e.low);
        EXPECT_DOUBLE_EQ(r->high, e.high);
        EXPECT_EQ(r->period, e.period);
    }
}

// Every box of every form, at its two ends (a galvo box at the widest its
// device allows), loads as written through a library; a value past every box
// of its field is held to the nearest end (an angle turned back by whole
// turns, a divisor of zero or less and a value that is no number the
// default) and named with its field, the value read and the value set.
TEST(CutFieldTable, EveryBoxsEndsLoadAsWrittenAndPastEveryBoxIsHeldAndNamed)
{
    for (const CutFieldBox &box : cutFieldBoxes()) {
        SCOPED_TRACE(testing::Message() << box.box.data() << " (" << int(box.editors) << ") of " << box.key.data());
        for (const double shown : {box.low, box.high}) {
            const double v = (box.flags & CutBox_PerInch) ? 25.4 / shown : shown * box.fieldPerShown;
            const Loaded loaded = throughLibrary(box.key, number(box.key, v));
            EXPECT_EQ(loaded.value, narrowed(box.key, v));
            EXPECT_TRUE(loaded.held.isEmpty()) << loaded.held.join('\n').toStdString();
        }
    }
    const CutSetting fresh;
    for (const CutFieldRange &r : cutFieldRanges()) {
        SCOPED_TRACE(r.key.data());
        const double fallback = keyedValue(fresh, r.key);
        const bool divisor = r.key == QLatin1StringView("speed") || r.key == QLatin1StringView("interval") || r.key == QLatin1StringView("dpi");
        std::vector<std::pair<double, double>> cases; // read, set
        if (r.period > 0.0) {
            cases = {{r.low - r.period / 4, r.high - r.period / 4}, {r.high + r.period / 4, r.low + r.period / 4}};
        } else {
            cases = {{r.high + std::max(std::fabs(r.high), 1.0), r.high}};
            const double below = r.low - std::max(std::fabs(r.low) / 2.0, 1.0);
            cases.push_back({below, divisor && below <= 0.0 ? fallback : r.low});
            // Just under a positive least (a speed of 0.01 mm/s), for fields that carry fractions.
            if (r.low > 0.0 && !isWhole(r.key))
                cases.push_back({r.low / 2.0, r.low});
        }
        if (!isWhole(r.key))
            cases.push_back({std::numeric_limits<double>::quiet_NaN(), fallback});
        for (const auto &[read, set] : cases) {
            SCOPED_TRACE(read);
            const Loaded loaded = throughLibrary(r.key, number(r.key, read));
            EXPECT_EQ(loaded.value, narrowed(r.key, set));
            ASSERT_EQ(loaded.held.size(), 1);
            EXPECT_TRUE(loaded.held.first().startsWith(u"Layer 'Oak/3.0000/Cut': "_qs + QString(r.key) + u' '))
                << loaded.held.first().toStdString();
        }
    }
    EXPECT_EQ(throughLibrary(QLatin1StringView("frequency"), u"10000000"_qs).held,
              QStringList{u"Layer 'Oak/3.0000/Cut': frequency 1e+07 was set to 5000000."_qs});
}

/*
 * Swaps known palette entries and layers into the lists held by appState() for one test and puts
 * the old lists back afterwards; it also supplies layer data with chosen field values. The fixture
 * creates the guard in SetUp and releases it in TearDown, so its index helpers are valid only
 * between the two. Layers and entries are joined by bare pointers, which makes the order of
 * release matter. The two free functions leave the shared lists alone: one returns a filled
 * sub-layer, the other alters the layer it is given.
 */
#pragma once

#include "app/core/appstate.h"
#include "model/layers/cutsetting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The program's palette entries and layer lists as the readers without a
// target see them: 32 shared entries, 33 vector layers and 30 image layers.
// Whatever the program-wide record held before is put back when it goes.
class ScopedLayerLists
{
public:
    ScopedLayerLists()
    {
        AppState &s = appState();
        // These copies hold only pointers. The clear() calls below empty the lists without
        // deleting what they point to, so the saved pointers stay valid for the destructor.
        savedPalette = s.palette;
        savedVector = s.defaultVectorCuts;
        savedImage = s.defaultImageCuts;
        s.palette.clear();
        s.defaultVectorCuts.clear();
        s.defaultImageCuts.clear();
        for (int i = 0; i < 32; ++i) {
            auto *e = new LayerPaletteEntry;
            e->index = i;
            // Indices 0 to 29 get kind 1, and 30 and 31 get kind 2. Only the first group gets an
            // image layer further down.
            e->kind = i < 30 ? 1 : 2;
            e->owned = false;
            s.palette.append(e);
            auto *v = new CutSetting;
            v->setPaletteEntry(e);
            v->name = QStringLiteral("L%1").arg(i);
            s.defaultVectorCuts.append(v);
            if (i < 30) {
                auto *img = new CutSetting;
                // The vector and image layer of one index share the same entry, so a change made
                // through one is seen through the other. The entry is freed once, through the
                // palette list.
                img->setPaletteEntry(e);
                img->subLayer(0).type = CutType_Image;
                img->name = v->name;
                s.defaultImageCuts.append(img);
            }
        }
    }

    ~ScopedLayerLists()
    {
        AppState &s = appState();
        // Layers go before the entries they point to. All three deletions must come before the
        // assignments below, which overwrite the only lists of these objects.
        qDeleteAll(s.defaultVectorCuts);
        qDeleteAll(s.defaultImageCuts);
        qDeleteAll(s.palette);
        s.palette = savedPalette;
        s.defaultVectorCuts = savedVector;
        s.defaultImageCuts = savedImage;
    }

    // A copy would delete the same layers and entries a second time.
    ScopedLayerLists(const ScopedLayerLists &) = delete;
    ScopedLayerLists &operator=(const ScopedLayerLists &) = delete;

private:
    QList<LayerPaletteEntry *> savedPalette;
    QList<CutSetting *> savedVector;
    QList<CutSetting *> savedImage;
};

class LayerListsFixture : public ::testing::Test
{
protected:
    void SetUp() override { lists = std::make_unique<ScopedLayerLists>(); }
    void TearDown() override { lists.reset(); }

    static LayerPaletteEntry *entry(int i) { return appState().palette.at(i); }
    // Valid for 0 to 31, while imageLayer stops at 29.
    static CutSetting *vectorLayer(int i) { return appState().defaultVectorCuts.at(i); }
    static CutSetting *imageLayer(int i) { return appState().defaultImageCuts.at(i); }

    std::unique_ptr<ScopedLayerLists> lists;
};

// A sub-layer in which every keyed field differs from the defaults, with
// floats that need all their digits.
inline CutSubLayer everyFieldChanged(qint32 type)
{
    CutSubLayer s;
    s.type = type;
    s.suboutput = false;
    // A float can need nine significant digits to survive a trip through text, so a writer that
    // rounds to six would change this value.
    s.minPower = 12.345678f;
    s.maxPower = 0.1f;
    s.defaultPower1 = true;
    s.minPower2 = 1.0f / 3.0f;
    s.maxPower2 = 77.7f;
    s.defaultPower2 = true;
    s.speed = 1234.5677f;
    s.defaultSpeed = true;
    s.kerf = -0.05f;
    s.zOffset = 1.5f;
    s.uOffset = 2.25f;
    s.numPasses = 7;
    s.zPerPass = 0.3f;
    s.anglePerPass = 15.0f;
    s.enableLaser1 = false;
    s.enableLaser2 = true;
    s.perforate = true;
    s.perfLen = 0.7f;
    s.perfSkip = 0.9f;
    s.dotMode = true;
    s.dotTime = 3.3f;
    s.dotSpacing = 0.2f;
    s.startDelay = 1.1f;
    s.endDelay = 2.2f;
    s.throughPower = 55.5f;
    s.throughPower2 = 66.6f;
    s.enableCutThroughStart = true;
    s.enableCutThroughEnd = true;
    s.frequency = 30000;
    s.overrideFrequency = true;
    s.PPI = 300;
    s.enablePPI = true;
    s.QPulseWidth = 150.5f;
    s.LaserOn_TC = 101;
    s.LaserOff_TC = 102;
    s.End_TC = 103;
    s.Polygon_TC = 104;
    s.JumpSpeed = 3000.25f;
    s.MinJumpDelay = 11;
    s.MaxJumpDelay = 86;
    s.JumpDistLimit = 9.5f;
    s.wobbleStep = 0.06f;
    s.wobbleSize = 0.2f;
    s.wobbleEnable = true;
    s.useAltSource = true;
    s.OverrideGalvoTimings = true;
    s.runBlower = false;
    s.autoBlower = true;
    s.blowerSpeedOverride = true;
    s.blowerSpeedPercent = 50.5f;
    s.overcut = 0.4f;
    s.rampLength = 1.25f;
    s.rampOuter = true;
    s.leadIn = true;
    s.leadOut = true;
    s.leadLength = 2.5f;
    s.leadAngle = 45.0f;
    s.leadStyle = 0;
    s.scanOpt = 1;
    s.bidir = false;
    s.crossHatch = true;
    s.overscan = false;
    s.overscanPercent = 3.5f;
    s.dccValue = 90.0f;
    s.dotWidth = 0.09f;
    s.useDotCorrection = true;
    s.isCleanup = true;
    s.floodFill = true;
    s.interval = 0.0254f;
    s.angle = 33.3f;
    s.autoRotate = true;
    s.tabsEnabled = true;
    // Holds characters that XML text or attributes must escape, as well as spaces.
    s.subname = QStringLiteral("pass <one> & \"two\"");
    s.forceConstantPower = true;
    return s;
}

// Layer-level fields all away from their defaults.
inline void changeLayerFields(CutSetting &c)
{
    c.name = QStringLiteral("Layer & <name>");
    c.linkPath = QStringLiteral("Wood/3mm/Cut");
    c.manualTabs = false;
    c.tabSize = 0.75f;
    c.tabCount = 4;
    c.tabCountMax = 9;
    c.limitMaxTabs = true;
    c.tabSpacing = 42.5f;
    c.skipInnerTabs = true;
    c.tabsUseSpacing = false;
    c.tabCutPower = 12.5f;
    c.priority = 7;
    c.doOutput = false;
    c.hide = true;
    c.globalRepeat = 3;
    c.usePen = true;
    c.cellsPerInch = 60.5f;
    c.halftoneAngle = 45.1f;
    c.negative = true;
    c.passThrough = true;
    c.ditherMode = 12;
    c.cleanupPass = true;
    c.dpi = 317.5f;
    c.linkDPItoInterval = false;
}

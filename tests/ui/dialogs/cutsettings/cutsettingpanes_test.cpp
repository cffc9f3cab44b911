// The layer editor's type panes, the mode change, the scan-pattern picture,
// the dither sample and the image-mode reactions, the galvo clean-up pass of
// 3D slicing, the overscan distance and the size on showing.

#include "support/localeguard.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

#include "tests/fakes/recordingprotocol.h"
#include "tests/support/goldenimage.h"
#include "tests/ui/mainwindow/windowprobes.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "geometry/raster/dithertables.h"
#include "geometry/raster/halftone.h"
#include "geometry/raster/imagemodes.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "ui/theme/core_theme.h"
#include "ui/theme/stylesheets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QScreen>
#include <QTest>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString kGoldenFolder = QStringLiteral("ui/cutsettings");

class Swallow : public QObject
{
public:
    bool event(QEvent *) override { return true; }
};

void typeInto(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// As a user picks an entry with the keyboard: first entry, then down.
void choose(QComboBox *box, int index)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentIndex(), index);
}

// On the check box's square, wherever its layout direction puts it.
void click(QAbstractButton *button)
{
    QPoint at = button->rect().center();
    if (auto *box = qobject_cast<QCheckBox *>(button)) {
        QStyleOptionButton option;
        option.initFrom(box);
        at = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    }
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

QImage shown(const QLabel *label)
{
    return label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The sample the editor dithers, prepared as it prepares it.
QImage ditherSource()
{
    return QImage(QStringLiteral(":/res/icons/DitherPreview.png"))
        .scaled(384, 138, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The box round the pixels drawn dark.
QRect darkBounds(const QImage &picture)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 100)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage asArgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// How the editor lays a scan picture's icon on its canvas: scaled to 0.7 of
// the canvas side over the icon's width, centred, and turned by turn
// degrees, clockwise on the screen as QPainter turns (the icon by minus the
// angle, the cross-hatch copy by 90 minus it).
QTransform scanCanvasTransform(int side, int iconWidth, double turn)
{
    const double scale = 0.7 * side / iconWidth;
    QTransform t;
    t.translate(side / 2.0, side / 2.0);
    t.rotate(turn);
    t.scale(scale, scale);
    t.translate(-iconWidth / 2.0, -iconWidth / 2.0);
    return t;
}

// The canvas pixel a point of the icon (in icon pixels from its top-left
// corner) falls in.
QPoint onScanCanvas(int side, int iconWidth, double turn, QPointF icon)
{
    const QPointF at = scanCanvasTransform(side, iconWidth, turn).map(icon);
    return QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
}

// The picture grown about its middle, as a wrong line spacing would draw it.
QImage grownAboutCentre(const QImage &picture, double factor, const QColor &background)
{
    QImage out(picture.size(), QImage::Format_ARGB32);
    out.fill(background);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(out.width() / 2.0, out.height() / 2.0);
    painter.scale(factor, factor);
    painter.translate(-out.width() / 2.0, -out.height() / 2.0);
    painter.drawImage(0, 0, picture);
    return out;
}

// A scan picture matches its golden file and shows the probes its drawing
// puts there, and so does the golden file itself; a blank picture and each
// broken one fail both the probes and the comparison.
void expectScanPicture(const QImage &picture, const QString &golden, const std::vector<GoldenProbe> &probes,
                       const QColor &background, const std::vector<std::pair<const char *, QImage>> &broken)
{
    const GoldenTolerance tolerance{24, 0.02};
    EXPECT_TRUE(matchesGoldenImage(picture, kGoldenFolder, golden, tolerance));
    const QImage reference(goldenImagePath(kGoldenFolder, golden));
    EXPECT_TRUE(goldenProbesHold(picture, probes));
    EXPECT_TRUE(goldenProbesHold(reference, probes)) << "the golden file";
    QImage blank(picture.size(), QImage::Format_ARGB32);
    blank.fill(background);
    std::vector<std::pair<const char *, QImage>> wrong{{"blank", blank}};
    wrong.insert(wrong.end(), broken.begin(), broken.end());
    for (const auto &[what, image] : wrong) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(goldenProbesHold(image, probes));
        EXPECT_FALSE(matchesReferenceImage(image, reference, tolerance));
    }
}

class CutSettingPanes : public ::testing::Test
{
protected:
    LocaleGuard localeGuard; // SetUp sets the default locale
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AppState &s = appState();
        saved = {s.prefs, s.device, s.uiUnits.mode, s.theme, s.styleSheets, LaserEvent::receiver()};
        s.prefs = &prefs;
        s.device = nullptr;
        s.theme = nullptr;
        s.styleSheets = nullptr;
        s.uiUnits.setMode(0);
        LaserEvent::setReceiver(&events);
    }
    void TearDown() override
    {
        AppState &s = appState();
        s.prefs = saved.prefs;
        s.device = saved.device;
        s.uiUnits.setMode(saved.mode);
        s.theme = saved.theme;
        s.styleSheets = saved.sheets;
        LaserEvent::setReceiver(saved.receiver);
    }

    std::unique_ptr<RecordingProtocol> machine(const QString &name)
    {
        auto p = std::make_unique<RecordingProtocol>(name);
        p->device = &device;
        return p;
    }

    static CutSetting layerOf(qint32 type)
    {
        CutSetting layer;
        layer.subLayer(0).type = type;
        return layer;
    }

    AppPrefs prefs;
    LaserDevice device;
    Swallow events;
    struct
    {
        AppPrefs *prefs;
        LaserDevice *device;
        int mode;
        Core_Theme *theme;
        StyleSheets *sheets;
        QObject *receiver;
    } saved{};
};

// --- pages and the mode change -------------------------------------------

// The laser's fill controls, as the fill page lists them.
QList<QWidget *> fillControls(Ui::CutSettingEdit *f)
{
    return {f->rbMergeAll,       f->rbMergeGroups, f->rbIndependent, f->cbBiDirectional, f->cbCrossHatch,
            f->lblScanAngle,     f->sbAngle,       f->cbOverscan,    f->sbOverscan,      f->lblOverscanSuffix,
            f->lblRampLength,    f->sbRampLength,  f->cbFloodFill};
}

TEST_F(CutSettingPanes, TheCutModeChoosesThePageAndTheTab)
{
    auto grbl = machine("GRBL");
    grbl->overscan = true;
    CutSetting layer = layerOf(CutType_Line);
    layer.subLayer(0).numPasses = 2;
    CutSettingEdit d;
    d.SetCutSetting(&layer, grbl.get());
    d.show();
    Ui::CutSettingEdit *f = d.form;
    ASSERT_EQ(f->swTypePane->currentIndex(), 0);
    EXPECT_TRUE(f->grp_Tabs->isVisibleTo(&d));

    struct Case
    {
        int mode, page;
        bool fillEnabled;
        const char *tab;
        const QIcon *icon;
    } cases[] = {
        {CutType_OffsetFill, 1, false, "Offset Fill 1", &d.iconOffsetFill},
        {CutType_Fill, 1, true, "Fill 1", &d.iconFill},
        {CutType_Line, 0, true, "Line 1", &d.iconCut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tab);
        choose(f->cbCutMode, c.mode);
        EXPECT_EQ(d.workingCopy.subLayer(0).type, c.mode);
        EXPECT_EQ(f->swTypePane->currentIndex(), c.page);
        EXPECT_EQ(f->grp_Tabs->isVisibleTo(&d), c.page == 0);
        if (c.page == 1) {
            for (QWidget *w : fillControls(f))
                EXPECT_EQ(w->isEnabled(), c.fillEnabled) << w->objectName().toStdString();
        }
        EXPECT_EQ(f->tabCuts->tabText(0), c.tab);
        EXPECT_EQ(f->tabCuts->tabIcon(0).cacheKey(), c.icon->cacheKey());
    }

    // OK after a change of mode stores the page the user then saw.
    choose(f->cbCutMode, CutType_Fill);
    f->sbNumPasses_Scan->setValue(5);
    d.show();
    QTest::mouseClick(f->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(d.layerCopies.at(0).subLayer(0).type, CutType_Fill);
    EXPECT_EQ(d.layerCopies.at(0).subLayer(0).numPasses, 5);

    // Beginner Mode keeps the tabs group off the line page.
    prefs.simpleMode = true;
    CutSettingEdit beginner;
    CutSetting fill = layerOf(CutType_Fill);
    beginner.SetCutSetting(&fill, grbl.get());
    beginner.show();
    choose(beginner.form->cbCutMode, CutType_Line);
    EXPECT_EQ(beginner.form->swTypePane->currentIndex(), 0);
    EXPECT_FALSE(beginner.form->grp_Tabs->isVisibleTo(&beginner));
}

TEST_F(CutSettingPanes, TheGalvoModeChangeLeavesTheTimingPage)
{
    auto galvo = machine("JCZ");
    galvo->galvo = true;
    CutSetting layer = layerOf(CutType_Line);
    CutSettingEditGalvo d;
    d.SetCutSetting(&layer, galvo.get());
    d.show();
    Ui::CutSettingEditGalvo *f = d.form;
    click(f->pbEditTiming);
    ASSERT_EQ(f->swTypePane->currentIndex(), 3);

    const QList<QWidget *> fill = {f->rbMergeAll,      f->rbMergeGroups,  f->rbIndependent,
                                   f->cbBiDirectional, f->cbCrossHatch,   f->lblScanAngle,
                                   f->sbAngle,         f->lblRampLength,  f->sbRampLength,
                                   f->cbFloodFill,     f->lblAnglePerPass, f->sbAnglePerPass,
                                   f->cbAutoRotate,    f->cbEnableDotWidthAdjust_Scan,
                                   f->sbDotWidth_Scan, f->lblDotWidth_Scan};
    for (const auto &[mode, enabled] : {std::pair{CutType_OffsetFill, false}, std::pair{CutType_Fill, true}}) {
        SCOPED_TRACE(mode);
        choose(f->cbCutMode, mode);
        EXPECT_EQ(f->swTypePane->currentIndex(), 1);
        EXPECT_EQ(f->pbEditTiming->text(), "Show Timings");
        for (QWidget *w : fill)
            EXPECT_EQ(w->isEnabled(), enabled) << w->objectName().toStdString();
        EXPECT_FALSE(f->lineCutAfter->isEnabled());
    }
    EXPECT_EQ(f->tabCuts->tabIcon(0).cacheKey(), d.iconFill.cacheKey());
    EXPECT_EQ(f->tabCuts->tabText(0), "Fill 1");
}

// The first page shown fixes the pages' heights: the line and fill pages
// get the line tabs' height plus room for the scale and the font, the
// image page the stack's own height.
TEST_F(CutSettingPanes, PageHeightsAreMeasuredOnceWithTheirFiguresInTheLog)
{
    StyleSheets sheets;
    sheets.setBaseFontSize(10.0f);
    appState().styleSheets = &sheets;
    CutSetting line = layerOf(CutType_Line);
    CutSettingEdit d;
    const int lineTabs = d.form->twLine->height();
    const int stack = d.form->swTypePane->height();
    const double ratio = d.devicePixelRatioF();
    const int buffer = int(ratio * 35 + 10 * 6); // 95 at ratio 1
    {
        DebugLines log;
        d.SetCutSetting(&line, nullptr);
        EXPECT_TRUE(log.lines.contains(QStringLiteral("Pixel Ratio:\t\t%1").arg(ratio))) << log.lines.join('|').toStdString();
        EXPECT_TRUE(log.lines.contains("Font Height:\t\t10")) << log.lines.join('|').toStdString();
        EXPECT_TRUE(log.lines.contains(QStringLiteral("Buffer Height:\t\t%1").arg(buffer)));
    }
    EXPECT_EQ(d.form->swTypePane->maximumHeight(), lineTabs + buffer);

    d.show();
    DebugLines again;
    choose(d.form->cbCutMode, CutType_Fill);
    EXPECT_EQ(d.form->swTypePane->maximumHeight(), lineTabs + buffer);
    CutSetting image = layerOf(CutType_Image);
    d.SetCutSetting(&image, nullptr);
    EXPECT_EQ(d.form->swTypePane->currentIndex(), 2);
    EXPECT_EQ(d.form->swTypePane->maximumHeight(), stack);
    EXPECT_FALSE(again.has("Buffer Height:"));
}

// --- overscan distance ---------------------------------------------------

TEST_F(CutSettingPanes, OverscanShowsHowFarTheHeadRunsOn)
{
    auto grbl = machine("GRBL");
    grbl->overscan = true;
    CutSetting fill = layerOf(CutType_Fill);
    fill.subLayer(0).speed = 100.0f;
    fill.subLayer(0).overscan = true;
    fill.subLayer(0).overscanPercent = 50.0f;
    CutSettingEdit d;
    d.SetCutSetting(&fill, grbl.get());
    d.show();
    Ui::CutSettingEdit *f = d.form;
    EXPECT_EQ(f->lblOverscanSuffix->text(), "50.00mm"); // 50 % of 100 mm/s
    typeInto(f->sbSpeed, "250");
    EXPECT_EQ(f->lblOverscanSuffix->text(), "125.00mm");
    typeInto(f->sbOverscan, "10");
    EXPECT_EQ(f->lblOverscanSuffix->text(), "25.00mm");
    click(f->cbOverscan);
    EXPECT_FALSE(f->sbOverscan->isEnabled());
    EXPECT_EQ(f->lblOverscanSuffix->text(), "");
    click(f->cbOverscan);
    EXPECT_TRUE(f->sbOverscan->isEnabled());
    EXPECT_EQ(f->lblOverscanSuffix->text(), "25.00mm");

    // Inches per second: 50 % of 100 mm/s is 50 mm, 1.97 in.
    appState().uiUnits.setMode(2);
    CutSetting image = layerOf(CutType_Image);
    image.subLayer(0).speed = 100.0f;
    image.subLayer(0).overscan = true;
    image.subLayer(0).overscanPercent = 50.0f;
    CutSettingEdit inches;
    inches.SetCutSetting(&image, grbl.get());
    EXPECT_EQ(inches.form->lblOverscanSuffix_Image->text(), "1.97" + appState().uiUnits.lengthAbbrev);
    EXPECT_EQ(inches.form->lblOverscanSuffix->text(), "");

    // A machine that runs no overscan gets no figure.
    auto ruida = machine("Ruida");
    CutSettingEdit none;
    none.SetCutSetting(&fill, ruida.get());
    EXPECT_EQ(none.form->lblOverscanSuffix->text(), "");
}

// --- image modes and the dither sample -----------------------------------

TEST_F(CutSettingPanes, EachImageModeSetsItsControls)
{
    auto trocen = machine("Trocen"); // no minimum power of its own
    CutSetting image = layerOf(CutType_Image);
    image.ditherMode = 4;
    CutSettingEdit d;
    d.SetCutSetting(&image, trocen.get());
    d.show();
    Ui::CutSettingEdit *f = d.form;
    ASSERT_EQ(f->cbImgMode->count(), 10);
    for (int mode = 0; mode < 10; ++mode) {
        SCOPED_TRACE(mode);
        choose(f->cbImgMode, mode);
        EXPECT_EQ(f->lblDitherDesc->text(), imageModeTooltip(mode));
        EXPECT_EQ(f->cbImgMode->toolTip(), imageModeTooltip(mode));
        EXPECT_EQ(f->rbMergeAll_Image->isEnabled(), mode != 9);
        EXPECT_EQ(f->rbIndependent_Image->isEnabled(), mode != 9);
        EXPECT_EQ(f->sbRampLength_Image->isEnabled(), mode == 0);
        EXPECT_EQ(f->sbHalftoneCells->isEnabled(), mode == 7);
        EXPECT_EQ(f->lblHalftoneAngle->isEnabled(), mode == 7);
        EXPECT_EQ(f->sbMinPower->isEnabled(), mode == 9);
        EXPECT_FALSE(f->lblDitherPreview->pixmap().isNull());
    }

    auto galvo = machine("JCZ");
    galvo->galvo = true;
    CutSettingEditGalvo g;
    g.SetCutSetting(&image, galvo.get());
    g.show();
    Ui::CutSettingEditGalvo *gf = g.form;
    ASSERT_EQ(gf->cbImgMode->count(), 11);
    for (int mode = 0; mode < 11; ++mode) {
        SCOPED_TRACE(mode);
        choose(gf->cbImgMode, mode);
        EXPECT_EQ(gf->swHalftoneOrDot->currentIndex(), mode == 10 ? 2 : 0);
        EXPECT_EQ(gf->sbHalftoneCells->isEnabled(), mode == 7);
        EXPECT_EQ(gf->sbAnglePerPass_Img->isEnabled(), mode == 10);
        EXPECT_FALSE(gf->sbMinDotDelay->isEnabled());
        EXPECT_EQ(gf->rbMergeGroups_Image->isEnabled(), mode != 9);
        EXPECT_EQ(gf->cbEnableCleanUpPass->isVisibleTo(&g), mode == 10);
        EXPECT_EQ(gf->sbMinPower->isEnabled(), mode == 9);
    }
}

// The sample is the image mode's own output on the sample picture. The
// golden pictures were checked by hand against the sample's tones: in
// threshold every pixel of grey 128 or more is white and every darker one
// black; in Stucki and halftone each flat block is white in the share of
// its grey (within half a percent), the square all black, the disc all
// white.
TEST_F(CutSettingPanes, TheDitherSampleIsTheModesOwnOutput)
{
    const QImage source = ditherSource();
    DitherTables tables;
    buildDitherTables(tables, 1.0f);

    CutSetting image = layerOf(CutType_Image);
    image.ditherMode = 0;
    image.cellsPerInch = 50.0f;
    image.halftoneAngle = 22.5f;
    CutSettingEdit d;
    d.SetCutSetting(&image, nullptr);
    d.show();
    Ui::CutSettingEdit *f = d.form;

    struct Case
    {
        int mode;
        const char *golden; // null: no golden picture of its own
        QRect feature;      // one thing the picture must show
    } cases[] = {
        {0, "dither_threshold.png", QRect(205, 50, 50, 36)}, // the black square
        {4, "dither_stucki.png", QRect(0, 0, 120, 40)},     // the dark end of the ramp
        {1, nullptr, {}},
        {9, nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        choose(f->cbImgMode, c.mode);
        const QImage picture = shown(f->lblDitherPreview);
        ASSERT_EQ(picture.size(), QSize(384, 138));
        EXPECT_EQ(picture, asArgb(processImageForMode(tables, source, c.mode, 128)));
        if (c.golden) {
            EXPECT_TRUE(matchesGoldenImage(picture, kGoldenFolder, c.golden, {24, 0.01}));
            EXPECT_TRUE(goldenCatchesBreaks(picture, kGoldenFolder, c.golden, c.feature, {24, 0.01}));
        }
    }
    // Threshold, probed where the sample's tone is known.
    choose(f->cbImgMode, 0);
    EXPECT_TRUE(goldenProbesHold(shown(f->lblDitherPreview),
                                 {{{4, 10}, Qt::black, 0, "ramp, dark end"},
                                  {{380, 10}, Qt::white, 0, "ramp, light end"},
                                  {{96, 68}, Qt::white, 0, "disc"},
                                  {{230, 68}, Qt::black, 0, "square"},
                                  {{72, 115}, Qt::black, 0, "dark block"},
                                  {{360, 115}, Qt::white, 0, "light block"}}));

    // Halftone: the screen at 200 / cells, and each step of the cells.
    choose(f->cbImgMode, 7);
    EXPECT_EQ(shown(f->lblDitherPreview), asArgb(halftoneImage(source, 200.0f / 50.0f, 22.5f)));
    EXPECT_TRUE(matchesGoldenImage(shown(f->lblDitherPreview), kGoldenFolder, "dither_halftone.png", {24, 0.01}));
    f->sbHalftoneCells->setFocus();
    QTest::keyClick(f->sbHalftoneCells, Qt::Key_Up);
    ASSERT_DOUBLE_EQ(f->sbHalftoneCells->value(), 55.0);
    EXPECT_EQ(shown(f->lblDitherPreview), asArgb(halftoneImage(source, 200.0f / 55.0f, 22.5f)));
    typeInto(f->sbHalftoneAngle, "45");
    EXPECT_EQ(shown(f->lblDitherPreview), asArgb(halftoneImage(source, 200.0f / 55.0f, 45.0f)));

    // 3D slicing in the galvo editor has no dither: black.
    auto galvo = machine("JCZ");
    galvo->galvo = true;
    CutSettingEditGalvo g;
    g.SetCutSetting(&image, galvo.get());
    g.show();
    choose(g.form->cbImgMode, 10);
    QImage black(384, 138, QImage::Format_ARGB32);
    black.fill(Qt::black);
    EXPECT_EQ(shown(g.form->lblDitherPreview), black);
}

// --- scan pattern --------------------------------------------------------

// Pictures checked by hand: a 110-pixel square in the group's button
// colour with the arrows at 0.7 of its side in the middle, turned against
// the clock by the angle; cross-hatch adds the arrows across at 40 %.
TEST_F(CutSettingPanes, TheScanPatternShowsDirectionAngleAndCrossHatch)
{
    CutSetting fill = layerOf(CutType_Fill);
    fill.subLayer(0).bidir = false;
    fill.subLayer(0).crossHatch = false;
    fill.subLayer(0).angle = 0.0f;
    CutSettingEdit d;
    d.SetCutSetting(&fill, nullptr);
    d.show();
    Ui::CutSettingEdit *f = d.form;
    const QColor background = f->groupBox_2->palette().color(QPalette::Button);

    QImage picture = shown(f->lblScanVecPattern);
    ASSERT_EQ(picture.size(), QSize(110, 110));
    EXPECT_TRUE(matchesGoldenImage(picture, kGoldenFolder, "scan_fill_0.png"));
    EXPECT_TRUE(goldenCatchesBreaks(picture, kGoldenFolder, "scan_fill_0.png", QRect(17, 17, 76, 76)));
    // Corners are bare. The icon's arrows (columns 4 to 29 and rows 4 to 25
    // of 32) scaled by 0.7 x 110 / 32 about the centre reach from 26.1 to
    // 88.7 across and from 26.1 to 79.1 down.
    EXPECT_TRUE(goldenProbesHold(picture, {{{3, 3}, background, 8, "corner"}, {{106, 106}, background, 8, "corner"}}));
    const QRect arrows = darkBounds(picture);
    EXPECT_NEAR(arrows.left(), 26.1, 1.5);
    EXPECT_NEAR(arrows.right() + 1, 88.7, 1.5);
    EXPECT_NEAR(arrows.top(), 26.1, 1.5);
    EXPECT_NEAR(arrows.bottom() + 1, 79.1, 1.5);

    // Both ways at 30 degrees, cross-hatched. "bidirectional.png" is 48
    // pixels wide: four arrows whose shafts are black on rows 9 and 10, 19
    // and 20, 29 and 30, 39 and 40 (centred on y = 10, 20, 30, 40) from
    // column 5 to 42, with rows 14 and 15, 24 and 25, 34 and 35 clear
    // between columns 15 and 32. Turned by -30 degrees at 0.7 x 110 / 48 the
    // shafts are lines rising 30 degrees, 16.04 pixels apart. The hatch copy
    // is turned a quarter further, so over the first copy's icon its shafts
    // run down the columns x = 48 - y: 38, 28, 18, 8, with clear columns at
    // 33, 23, 13; drawn at 40 % it leaves 0.6 of the background's brightness.
    click(f->cbBiDirectional);
    typeInto(f->sbAngle, "30");
    click(f->cbCrossHatch);
    picture = shown(f->lblScanVecPattern);
    const QColor hatch(qRound(background.red() * 0.6), qRound(background.green() * 0.6),
                       qRound(background.blue() * 0.6));
    std::vector<GoldenProbe> hatched;
    const auto at30 = [](double x, double y) { return onScanCanvas(110, 48, -30, {x, y}); };
    for (double y : {20.0, 30.0})
        for (double x : {13.0, 23.0, 33.0})
            hatched.push_back({at30(x, y), Qt::black, 24, "line between the hatch lines"});
    for (double y : {10.0, 40.0})
        for (double x : {18.0, 28.0})
            hatched.push_back({at30(x, y), Qt::black, 24, "line across a hatch line"});
    for (double y : {15.0, 25.0, 35.0})
        for (double x : {18.0, 28.0})
            hatched.push_back({at30(x, y), hatch, 24, "hatch line between the lines"});
    // Far along the hatch lines, where the first copy shows only its
    // faint white edge (rows 6 and 7): a small error of the hatch's turn
    // shows there first.
    for (double x : {8.0, 18.0, 28.0})
        hatched.push_back({at30(x, 7), hatch, 24, "hatch line's far end"});
    for (double y : {15.0, 25.0, 35.0})
        hatched.push_back({at30(23, y), background, 24, "clear of both"});
    hatched.push_back({{3, 3}, background, 8, "corner"});
    typeInto(f->sbAngle, "35");
    const QImage at35 = shown(f->lblScanVecPattern);
    typeInto(f->sbAngle, "30");
    click(f->cbCrossHatch);
    const QImage unhatched = shown(f->lblScanVecPattern);
    expectScanPicture(picture, "scan_fill_bidir_30_hatch.png", hatched, background,
                      {{"at 35 degrees", at35},
                       {"without the cross-hatch", unhatched},
                       {"lines 19 pixels apart", grownAboutCentre(picture, 1.2, background)}});

    // At 90 degrees the unhatched picture is the 0-degree one turned a
    // quarter against the clock.
    click(f->cbBiDirectional);
    typeInto(f->sbAngle, "90");
    QTransform quarter;
    quarter.rotate(-90);
    EXPECT_TRUE(matchesReferenceImage(shown(f->lblScanVecPattern),
                                      QImage(goldenImagePath(kGoldenFolder, "scan_fill_0.png")).transformed(quarter)));
}

// Offset fill: "offsetfill.png" is 32 pixels wide, three square rings two
// pixels wide (#1e1e1e) round a 4-pixel square, each ring 4 pixels inside
// the last: their sides are centred 13, 9 and 5 pixels from the middle
// (16), and the clear gaps between them 11, 7 and 3. At 0.7 x 110 / 32 the
// offsets stand 9.6 pixels apart. Image scans: the picture on 80 pixels,
// here both ways at 45 degrees, its rows 0.7 x 80 / 48 x 10 = 11.7 pixels
// apart.
TEST_F(CutSettingPanes, TheOffsetFillAndImagePicturesShowTheirOffsetsAndRows)
{
    CutSetting offset = layerOf(CutType_OffsetFill);
    offset.subLayer(0).angle = 0.0f;
    CutSettingEdit o;
    o.SetCutSetting(&offset, nullptr);
    const QColor background = o.form->groupBox_2->palette().color(QPalette::Button);
    const QColor ring(0x1e, 0x1e, 0x1e);
    const QImage offsets = shown(o.form->lblScanVecPattern);
    ASSERT_EQ(offsets.size(), QSize(110, 110));
    std::vector<GoldenProbe> nested;
    const auto onOffsets = [](double x, double y) { return onScanCanvas(110, 32, 0, {x, y}); };
    for (double d : {13.0, 9.0, 5.0})
        for (QPointF side : {QPointF(16 - d, 16), QPointF(16 + d, 16), QPointF(16, 16 - d), QPointF(16, 16 + d)})
            nested.push_back({onOffsets(side.x(), side.y()), ring, 24, "offset ring"});
    nested.push_back({onOffsets(16, 16), ring, 24, "middle square"});
    for (double d : {11.0, 7.0, 3.0})
        for (QPointF side : {QPointF(16 - d, 16), QPointF(16 + d, 16), QPointF(16, 16 - d), QPointF(16, 16 + d)})
            nested.push_back({onOffsets(side.x(), side.y()), background, 24, "between the offsets"});
    nested.push_back({{3, 3}, background, 8, "corner"});
    // The middle ring painted over: an offset missing.
    QImage oneMissing = offsets.convertToFormat(QImage::Format_ARGB32);
    {
        const QTransform t = scanCanvasTransform(110, 32, 0);
        QPainterPath band;
        band.addRect(t.mapRect(QRectF(5, 5, 22, 22)));
        band.addRect(t.mapRect(QRectF(9, 9, 14, 14)));
        QPainter painter(&oneMissing);
        painter.fillPath(band, background);
    }
    expectScanPicture(offsets, "scan_offsetfill.png", nested, background,
                      {{"an offset missing", oneMissing},
                       {"offsets 11.5 pixels apart", grownAboutCentre(offsets, 1.2, background)}});

    const auto imagePicture = [](float angle) {
        CutSetting image = layerOf(CutType_Image);
        image.subLayer(0).angle = angle;
        image.subLayer(0).bidir = true;
        CutSettingEdit i;
        i.SetCutSetting(&image, nullptr);
        return shown(i.form->lblScanImgPattern);
    };
    const QImage rows = imagePicture(45.0f);
    ASSERT_EQ(rows.size(), QSize(80, 80));
    std::vector<GoldenProbe> imageRows;
    const auto at45 = [](double x, double y) { return onScanCanvas(80, 48, -45, {x, y}); };
    for (double y : {10.0, 20.0, 30.0, 40.0})
        for (double x : {12.0, 18.0, 24.0, 30.0, 36.0})
            imageRows.push_back({at45(x, y), Qt::black, 24, "image row"});
    for (double y : {15.0, 25.0, 35.0})
        for (double x : {18.0, 24.0, 30.0})
            imageRows.push_back({at45(x, y), background, 24, "between the rows"});
    imageRows.push_back({{2, 2}, background, 8, "corner"});
    expectScanPicture(rows, "scan_image_bidir_45.png", imageRows, background,
                      {{"at 40 degrees", imagePicture(40.0f)},
                       {"rows 14 pixels apart", grownAboutCentre(rows, 1.2, background)}});
}

// A machine with exactly one axis mirrored engraves the scan mirrored; the
// laser editor shows it so, the galvo editor does not.
TEST_F(CutSettingPanes, OneMirroredAxisMirrorsTheLaserScanPicture)
{
    CutSetting fill = layerOf(CutType_Fill);
    fill.subLayer(0).angle = 30.0f;
    fill.subLayer(0).bidir = false;
    auto grbl = machine("GRBL");
    CutSettingEdit plain;
    plain.SetCutSetting(&fill, grbl.get());
    const QImage unmirrored = shown(plain.form->lblScanVecPattern);

    struct Case
    {
        bool x, y, mirrored;
    } cases[] = {{true, false, true}, {false, true, true}, {true, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << c.y);
        device.mirrorX = c.x;
        device.mirrorY = c.y;
        CutSettingEdit d;
        d.SetCutSetting(&fill, grbl.get());
        const QImage picture = shown(d.form->lblScanVecPattern);
        EXPECT_TRUE(matchesReferenceImage(picture, c.mirrored ? unmirrored.mirrored(true, false) : unmirrored));
        EXPECT_EQ(matchesReferenceImage(picture, unmirrored), !c.mirrored);

        auto galvo = machine("JCZ");
        galvo->galvo = true;
        CutSettingEditGalvo g;
        g.SetCutSetting(&fill, galvo.get());
        CutSettingEditGalvo gPlain;
        device.mirrorX = device.mirrorY = false;
        gPlain.SetCutSetting(&fill, galvo.get());
        EXPECT_TRUE(matchesReferenceImage(shown(g.form->lblScanVecPattern), shown(gPlain.form->lblScanVecPattern)));
    }
}

TEST_F(CutSettingPanes, TheDarkSchemeShowsTheArrowsLight)
{
    CutSetting fill = layerOf(CutType_Fill);
    fill.subLayer(0).angle = 0.0f;
    fill.subLayer(0).bidir = false;
    CutSettingEdit light;
    light.SetCutSetting(&fill, nullptr);
    const QImage lightPicture = shown(light.form->lblScanVecPattern);

    Core_Theme dark;
    ASSERT_TRUE(dark.loadBuiltIn(true));
    appState().theme = &dark;
    CutSettingEdit d;
    d.SetCutSetting(&fill, nullptr);
    const QImage darkPicture = shown(d.form->lblScanVecPattern);
    // Where the light picture draws an arrow black, the dark one draws it white.
    int arrows = 0;
    for (int y = 0; y < 110; ++y) {
        for (int x = 0; x < 110; ++x) {
            if (qGray(lightPicture.pixel(x, y)) < 40) {
                ++arrows;
                EXPECT_GT(qGray(darkPicture.pixel(x, y)), 215) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(arrows, 100);
}

// --- galvo clean-up pass -------------------------------------------------

TEST_F(CutSettingPanes, TheCleanupPassIsAddedOnceAndSwitchedOffLater)
{
    auto galvo = machine("JCZ");
    galvo->galvo = true;
    CutSetting image = layerOf(CutType_Image);
    image.ditherMode = 4;
    CutSettingEditGalvo d;
    d.SetCutSetting(&image, galvo.get());
    d.show();
    Ui::CutSettingEditGalvo *f = d.form;
    EXPECT_FALSE(f->cbEnableCleanUpPass->isVisible());
    choose(f->cbImgMode, 10);
    ASSERT_TRUE(f->cbEnableCleanUpPass->isVisible());

    click(f->cbEnableCleanUpPass);
    ASSERT_EQ(d.workingCopy.subLayerCount(), 2);
    const CutSubLayer &cleanup = d.workingCopy.subLayer(1);
    EXPECT_EQ(cleanup.type, CutType_Fill);
    EXPECT_EQ(cleanup.subname, "Cleanup");
    EXPECT_TRUE(cleanup.isCleanup);
    EXPECT_TRUE(cleanup.suboutput);
    EXPECT_EQ(d.workingCopy.subLayer(0).subname, "3D Slice");
    EXPECT_TRUE(f->tabCuts->isVisible());
    ASSERT_EQ(f->tabCuts->count(), 2);
    EXPECT_EQ(f->tabCuts->tabText(1), "Cleanup 2");

    click(f->cbEnableCleanUpPass);
    EXPECT_EQ(d.workingCopy.subLayerCount(), 2);
    EXPECT_FALSE(d.workingCopy.subLayer(1).suboutput);
    EXPECT_FALSE(f->tabCuts->isVisible());

    click(f->cbEnableCleanUpPass);
    EXPECT_EQ(d.workingCopy.subLayerCount(), 2);
    EXPECT_TRUE(d.workingCopy.subLayer(1).suboutput);

    // Another mode switches the pass off but keeps it.
    choose(f->cbImgMode, 4);
    EXPECT_EQ(d.workingCopy.subLayerCount(), 2);
    EXPECT_FALSE(d.workingCopy.subLayer(1).suboutput);
    EXPECT_FALSE(f->tabCuts->isVisible());

    QTest::mouseClick(f->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    const CutSetting &stored = d.layerCopies.at(0);
    EXPECT_EQ(stored.subLayerCount(), 2);
    EXPECT_TRUE(stored.cleanupPass);
    EXPECT_EQ(stored.ditherMode, 4);
}

// Moving to another layer must not give it the clean-up pass of the layer
// shown before: while the next layer loads, the box still shows the old one.
TEST_F(CutSettingPanes, ALayerSwitchAddsNoCleanupPass)
{
    auto galvo = machine("JCZ");
    galvo->galvo = true;
    CutSetting withCleanup = layerOf(CutType_Image);
    withCleanup.ditherMode = 10;
    withCleanup.cleanupPass = true;
    withCleanup.subLayer(0).subname = "3D Slice";
    CutSubLayer pass;
    pass.type = CutType_Fill;
    pass.subname = "Cleanup";
    pass.isCleanup = true;
    withCleanup.subLayers.append(pass);
    CutSetting sliced = layerOf(CutType_Image);
    sliced.ditherMode = 10;
    const CutSetting slicedBefore = sliced;

    CutSettingEditGalvo d;
    d.SetCutSettingList({&withCleanup, &sliced}, 0, galvo.get());
    d.show();
    Ui::CutSettingEditGalvo *f = d.form;
    choose(f->cbImgMode, 4); // the box stays checked, out of sight
    QListWidget *list = f->lwPalette;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(d.currentLayer, 1);
    EXPECT_EQ(d.workingCopy.subLayerCount(), 1);
    EXPECT_FALSE(f->cbEnableCleanUpPass->isChecked());
    QTest::mouseClick(f->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(d.layerCopies.at(1).diffFields(slicedBefore).isEmpty());
    EXPECT_EQ(d.layerCopies.at(1).subLayerCount(), 1);
    EXPECT_TRUE(d.layerCopies.at(1).subLayer(0).subname.isEmpty());
}

// --- showing -------------------------------------------------------------

// Showing fits the editor to its contents, at most 500 wide unless the
// contents need more, whatever size it had before; on a screen lower than
// its contents (the tests' own is 600 high) it takes the screen's height.
TEST_F(CutSettingPanes, ShowingFitsTheEditorToItsContents)
{
    CutSetting line = layerOf(CutType_Line);
    CutSettingEdit laser;
    laser.SetCutSetting(&line, nullptr);
    laser.resize(900, 1200);
    const int natural = laser.sizeHint().height();
    laser.show();
    EXPECT_EQ(laser.width(), std::max(std::min(laser.sizeHint().width(), 500), laser.minimumSize().width()));
    const QRect room = laser.screen()->availableGeometry();
    const int frame = laser.frameGeometry().height() - laser.height();
    if (natural + frame <= room.height()) {
        EXPECT_EQ(laser.height(), std::max(laser.sizeHint().height(), laser.minimumSize().height()));
    } else {
        EXPECT_EQ(laser.frameGeometry().height(), room.height());
        EXPECT_TRUE(room.contains(laser.frameGeometry()));
    }
    EXPECT_EQ(laser.form->tabCuts->minimumHeight(), laser.form->tabCuts->sizeHint().height());

    auto galvo = machine("JCZ");
    galvo->galvo = true;
    CutSettingEditGalvo g;
    g.SetCutSetting(&line, galvo.get());
    g.resize(900, 1200);
    g.show();
    EXPECT_LT(g.width(), 900);
    EXPECT_LT(g.height(), 1200);
    EXPECT_EQ(g.form->tabCuts->minimumHeight(), g.form->tabCuts->sizeHint().height());
}

// Shown, the editor keeps the size it has while its layer list switches
// from one layer to another and its mode box from one mode to another; on
// the tests' screen, lower than the editor's contents, that is the screen's
// height.
TEST_F(CutSettingPanes, SwitchingLayersAndModesKeepsTheShownEditorsSize)
{
    CutSetting line = layerOf(CutType_Line);
    CutSetting fill = layerOf(CutType_Fill);
    CutSetting image = layerOf(CutType_Image);
    CutSettingEdit d;
    d.SetCutSettingList({&line, &fill, &image}, 0, nullptr);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QApplication::processEvents();
    const QSize shown = d.size();
    QListWidget *list = d.form->lwPalette;
    for (int row : {1, 2, 0, 1}) {
        SCOPED_TRACE(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        QApplication::processEvents();
        ASSERT_EQ(d.currentLayer, row);
        EXPECT_EQ(d.size(), shown);
    }
    choose(d.form->cbCutMode, CutType_OffsetFill);
    QApplication::processEvents();
    EXPECT_EQ(d.size(), shown);
}

} // namespace

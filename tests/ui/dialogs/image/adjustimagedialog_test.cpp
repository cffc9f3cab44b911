/*
 * Tests the dialog that tunes an image's tone and its layer's scan settings, with the real scanner
 * as the reference for the preview and with the cut library, alert boxes and file dialogs replaced
 * by hooks. The dialog edits the bound shape and layer in place while it is open, so tests compare
 * the live objects, the controls and a fresh scanner run with each other. Closing it leaves the
 * outcome in dialog.values and gives the layer its old settings back, on accept as on reject.
 * Presets are read when a dialog is constructed, so a test writes the preset file first. The hooks
 * are shared by the whole process and have to be removed again after use.
 */
#include "ui/dialogs/image/adjustimagedialog.h"

#include "CoreGui/laser/placeholderprotocol.h"
#include "app/core/appstate.h"
#include "app/core/jsonfile.h"
#include "app/core/settingsfolders.h"
#include "job/raster/imagescanner.h"
#include "model/document/appprefs.h"
#include "model/layers/cutlibrary.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "tests/support/readonlyfolder.h"
#include "tests/support/settingsfolderguard.h"
#include "tests/support/testfiles.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/presets/presetexportchooserdialog.h"
#include "ui/dialogs/presets/saveimagepresetdialog.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/widgets/bitmapinteractionwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A picture whose red grows with x, blue with y and green with both, so a flip, crop or swapped
// axis changes pixels. The resolution set below makes 40 x 30 pixels measure 40 x 30 mm, which is
// what the output sizes in the tests are worked out from.
QImage gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, (x + y) * 127 / (w + h), y * 255 / h));
    img.setDotsPerMeterX(1000); // 1 px = 1 mm
    img.setDotsPerMeterY(1000);
    return img;
}

// The reference picture: what the scanner makes of the shape with the given settings, at the
// interval of sub-layer 0. The settings are passed apart from shape.layer so a linked library
// entry can stand in for the layer. If the scanner stores no target, the result is a null image,
// and two null images would compare equal, so check for null before trusting a match.
QImage scannerTarget(BitmapShape &shape, const CutSetting &settings)
{
    ImageScanner scanner;
    const float interval = settings.subLayer(0).interval;
    scanner.GenerateTargetImage(&shape, interval, settings);
    const auto it = scanner.targets.find(&shape);
    return it == scanner.targets.end() ? QImage() : it->second.processed;
}

// The machine a galvo's finer intervals are for.
class GalvoHead : public PlaceholderProtocol
{
public:
    GalvoHead() : PlaceholderProtocol(QStringLiteral("Galvo")) {}
    bool isGalvo() const override { return true; }
};

// What fakeLibrary hands out. Both point at locals of the running test and own nothing, so set
// them before installing the finder, and use them only while that entry lives.
CutSetting *g_entrySettings = nullptr;
CutLibraryEntry *g_entry = nullptr;

// Knows one path, made of material, thickness with four decimals and description; any other path
// gives an empty hit. It is a plain function, so the entry reaches it through the two globals
// above.
CutLibraryHit fakeLibrary(const QString &path)
{
    if (path == QLatin1String("Slate/3.0000/Photo"))
        return {g_entry, g_entrySettings, {}};
    return {};
}

// Typing into a spin box the way a user does: select all, type, no Enter.
void typeInto(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// Gives each test one image on one layer, private preferences and a temporary settings folder.
// Member order matters: the folder guard is built from settings.path() and so follows it, and the
// layer is declared before the bitmap that points at it, so it is destroyed after it.
class AdjustImage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(layer.subLayerCount(), 0);
        layer.ditherMode = 4;
        // Interval in mm and DPI describe the same spacing and are kept as a pair: 25.4 / 0.5 =
        // 50.8 DPI. At this interval the 40 x 30 mm image scans to 80 x 60 pixels.
        layer.subLayer(0).interval = 0.5f;
        layer.dpi = 25.4f / 0.5f;
        ASSERT_TRUE(bitmap.setImage(gradient(40, 30), true, false, false));
        bitmap.layer = &layer;
        prefsBefore = appState().prefs;
        appState().prefs = &prefs;
    }
    // Runs after a failed assertion in the test body too, so no handler that captured a test's
    // locals is left for the next test.
    void TearDown() override
    {
        setCutLibraryFinder(nullptr);
        setAlertHandler({});
        setFileDialogHandler({});
        appState().prefs = prefsBefore;
    }

    QTemporaryDir settings;
    ScopedSettingsFolder folder{settings.path()};
    CutSetting layer;
    BitmapShape bitmap;
    AppPrefs prefs;
    AppPrefs *prefsBefore = nullptr;
};

} // namespace

TEST_F(AdjustImage, TheResultViewShowsExactlyWhatTheScannerMakes)
{
    AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
    dialog.updatePreview(true, true, true);
    QImage expected = scannerTarget(bitmap, layer);
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(dialog.bmMapProcessed->picture(), expected);
    EXPECT_EQ(dialog.lblOutputSize->text(), QStringLiteral("%1 x %2").arg(expected.width()).arg(expected.height()));

    // A slider move reaches the picture at once.
    dialog.hsContrast->setValue(40);
    dialog.cbImgMode->setCurrentIndex(7);
    // The slider counts hundredths, so 40 becomes 0.4, and the list index is the dither mode
    // itself. Both are already in the shape and the layer, which is why the reference is scanned
    // again below instead of reusing the first one.
    EXPECT_FLOAT_EQ(bitmap.contrast, 0.4f);
    EXPECT_EQ(layer.ditherMode, 7);
    expected = scannerTarget(bitmap, layer);
    EXPECT_EQ(dialog.bmMapProcessed->picture(), expected);

    // Invert Display shows the inverse and changes no setting.
    QTest::mouseClick(dialog.cbInvertDisplay, Qt::LeftButton);
    QImage inverted = expected;
    inverted.invertPixels();
    EXPECT_EQ(dialog.bmMapProcessed->picture(), inverted);
    EXPECT_EQ(layer.ditherMode, 7);
    EXPECT_FLOAT_EQ(bitmap.contrast, 0.4f);
}

TEST_F(AdjustImage, ALinkedLayerPreviewsWithTheLibraryEntrysSettings)
{
    CutLibraryEntry entry;
    entry.material = QStringLiteral("Slate");
    entry.thickness = 3.0f;
    entry.description = QStringLiteral("Photo");
    entry.settings.copyFrom(layer, -1);
    // Half the layer's interval, so the two settings cannot give the same picture size: 40 mm /
    // 0.25 mm is 160 pixels across, against 80 with the layer's own 0.5 mm. The size check below
    // relies on this.
    entry.settings.subLayer(0).interval = 0.25f;
    entry.settings.ditherMode = 0;
    entry.settings.linkPath.clear();
    g_entry = &entry;
    g_entrySettings = &entry.settings;
    setCutLibraryFinder(fakeLibrary);
    layer.linkPath = QStringLiteral("Slate/3.0000/Photo");

    AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
    dialog.updatePreview(true, true, true);
    const QImage expected = scannerTarget(bitmap, entry.settings);
    EXPECT_EQ(dialog.bmMapProcessed->picture(), expected);
    EXPECT_NE(expected.size(), scannerTarget(bitmap, layer).size());
    EXPECT_EQ(dialog.lblLinkPath->text(), QStringLiteral("Linked to: ") + entry.displayPath());
    EXPECT_FALSE(dialog.groupBox->isEnabled());
    EXPECT_EQ(dialog.cbImgMode->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(dialog.sbImgInterval->value(), 0.25);

    // Unlink: the group opens, the row goes, the controls stay.
    dialog.show();
    QTest::mouseClick(dialog.pbUnlink, Qt::LeftButton);
    EXPECT_TRUE(dialog.groupBox->isEnabled());
    // A child of a window that was not shown also reports itself invisible, so this check means
    // something only because the dialog was shown before the click.
    EXPECT_FALSE(dialog.pbUnlink->isVisible());
    EXPECT_EQ(dialog.cbImgMode->currentIndex(), 0);
    EXPECT_EQ(dialog.bmMapProcessed->picture(), expected);
    dialog.accept();
    // The unlinking travels in the result as an empty path, together with the entry's mode and
    // interval that the controls kept. The layer itself is restored on accept, so applying the
    // values is left to the caller.
    EXPECT_EQ(dialog.values.linkPath, QString());
    EXPECT_EQ(dialog.values.imageMode, 0);
    EXPECT_FLOAT_EQ(dialog.values.lineInterval, 0.25f);
    // The layer is whole again, link included.
    EXPECT_EQ(layer.linkPath, QStringLiteral("Slate/3.0000/Photo"));
    EXPECT_EQ(layer.ditherMode, 4);
}

TEST_F(AdjustImage, ATooLargeResultSaysSoUntilTheIntervalGrows)
{
    // 40 mm at 0.001 mm, which a galvo takes, is 40000 pixels, above the
    // scanner's limit.
    layer.subLayer(0).interval = 0.001f;
    // Declared before the dialog because the dialog is given its address. With a null pointer here
    // the dialog takes the laser editor's limits, and 0.001 mm would not get through.
    GalvoHead galvo;
    AdjustImageDialog dialog(nullptr, &galvo, &bitmap);
    dialog.updatePreview(false, true, true);
    EXPECT_EQ(dialog.lblOutputSize->text(), QStringLiteral("Out of memory. Try decreasing the line interval or image size."));
    EXPECT_TRUE(dialog.bmMapProcessed->picture().isNull());
    // The new interval alone must bring the preview back, with no call to updatePreview: 40 mm and
    // 30 mm at 1 mm give 40 x 30 pixels.
    dialog.sbImgInterval->setValue(1.0);
    EXPECT_EQ(dialog.lblOutputSize->text(), QStringLiteral("40 x 30"));
}

// At a fine interval the job's picture is far larger than a screen: the
// result view shows it at about screen size and names the job's size.
TEST_F(AdjustImage, AFineIntervalPreviewsAtScreenSize)
{
    // 40 mm at 0.005 mm, which a galvo takes, is 8000 pixels.
    layer.subLayer(0).interval = 0.005f;
    GalvoHead galvo;
    AdjustImageDialog dialog(nullptr, &galvo, &bitmap);
    dialog.updatePreview(false, true, true);
    EXPECT_EQ(dialog.lblOutputSize->text(), QStringLiteral("8000 x 6000"));
    const QImage shown = dialog.bmMapProcessed->picture();
    // The longer side of the preview is bound by the screen but not below 1024. The checks allow
    // two pixels less than that for rounding, so a side of 1024 accepts 1022 to 1024.
    const int side = std::max(1024, dialog.previewScreenSide());
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(std::max(shown.width(), shown.height()), side);
    EXPECT_GE(std::max(shown.width(), shown.height()), side - 2) << "no coarser than the screen needs";

    // A laser's job runs the layer within the laser editor's boxes, at
    // 0.01 mm: so does the preview.
    AdjustImageDialog laser(nullptr, nullptr, &bitmap);
    laser.updatePreview(false, true, true);
    EXPECT_EQ(laser.lblOutputSize->text(), QStringLiteral("4000 x 3000"));
    // The laser limit applies to the preview, not to the stored setting: opening the dialog leaves
    // 0.005 mm in the layer, exactly.
    EXPECT_EQ(layer.subLayer(0).interval, 0.005f);
}

TEST_F(AdjustImage, TheViewsFollowEachOtherWithoutEcho)
{
    AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
    dialog.resize(800, 600);
    dialog.updatePreview(true, true, true);
    // The spies tell a view the user moved from one that was only made to follow. The source
    // announces its zoom once, while the result takes over the new zoom and centre silently; if it
    // announced them too, the two views would keep answering each other.
    QSignalSpy procZoom(dialog.bmMapProcessed, &BitmapInteractionWidget::viewScaleChanged);
    QSignalSpy procCentre(dialog.bmMapProcessed, &BitmapInteractionWidget::viewCenterChanged);
    QSignalSpy origZoom(dialog.bmMapOriginal, &BitmapInteractionWidget::viewScaleChanged);

    dialog.bmMapOriginal->zoomBy(2.0f);
    EXPECT_EQ(origZoom.count(), 1);
    EXPECT_FLOAT_EQ(dialog.bmMapProcessed->zoom, dialog.bmMapOriginal->zoom);
    EXPECT_EQ(procZoom.count(), 0);

    // A drag on the source pans the result to the same relative place.
    BitmapInteractionWidget *src = dialog.bmMapOriginal;
    BitmapInteractionWidget *res = dialog.bmMapProcessed;
    QTest::mousePress(src, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(src, QPoint(80, 70));
    QTest::mouseRelease(src, Qt::LeftButton, {}, QPoint(80, 70));
    // The centre as a fraction of the view's bounds. The pictures differ in pixel size, 40 x 30
    // for the source and 80 x 60 for the result, so absolute centres could not be compared.
    const float fx = (src->center.x - src->bounds.x) / src->bounds.width;
    const float fy = (src->center.y - src->bounds.y) / src->bounds.height;
    EXPECT_NEAR((res->center.x - res->bounds.x) / res->bounds.width, fx, 1e-5);
    EXPECT_NEAR((res->center.y - res->bounds.y) / res->bounds.height, fy, 1e-5);
    // Shows that the drag moved something. Without it, two views both still resting in the middle
    // would pass the comparisons above.
    EXPECT_NE(fx, 0.5f);
    EXPECT_EQ(procCentre.count(), 0);
}

TEST_F(AdjustImage, ANullSourceLeavesTheIdentityAndNoSize)
{
    BitmapShape empty;
    empty.layer = &layer;
    AdjustImageDialog dialog(nullptr, nullptr, &empty);
    // The three outputs start with values that are clearly not the expected ones, so the checks
    // prove that SourceTransform writes them even for a shape with no image.
    QTransform t = QTransform::fromScale(3, 3);
    float w = 5.0f, h = 5.0f;
    dialog.SourceTransform(t, w, h);
    EXPECT_TRUE(t.isIdentity());
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);
}

TEST_F(AdjustImage, TypedToneValuesReachTheirSlidersAfterTheQuietTime)
{
    AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
    dialog.show();
    // Each row gives the text typed, the slider position it must lead to and the text the box
    // shows afterwards. The box takes its value back from the slider: contrast 90 stops at 70,
    // gamma 1.234 lands on position 44, which reads 1.200, gamma 4.0 stops at 80, which reads
    // 3.000, and amount 355 goes to step 36, which reads 360.
    const struct
    {
        QAbstractSpinBox *box;
        const char *typed;
        QSlider *slider;
        int position;
        QString shown;
    } cases[] = {
        {dialog.sbContrast, "90", dialog.hsContrast, 70, "70"},
        {dialog.sbGamma, "1.234", dialog.hsGamma, 44, "1.200"},
        {dialog.sbGamma, "4.0", dialog.hsGamma, 80, "3.000"},
        {dialog.sbEnhanceAmount, "355", dialog.hsEnhanceAmount, 36, "360"},
    };
    // The rows share one dialog, so each starts where the last one left the sliders. Two rows for
    // the same slider need different positions, or the check before the wait fails.
    for (const auto &c : cases) {
        typeInto(c.box, QString::fromLatin1(c.typed));
        EXPECT_NE(c.slider->value(), c.position) << c.typed; // not before the quiet time
        // qWait keeps the event loop running, which the timer needs in order to fire; the extra
        // 150 ms are slack for a slow machine.
        QTest::qWait(AdjustImageDialog::kToneDebounceMs + 150);
        EXPECT_EQ(c.slider->value(), c.position) << c.typed;
        EXPECT_EQ(c.box->text(), c.shown) << c.typed;
    }
    EXPECT_FLOAT_EQ(bitmap.contrast, 0.7f);
    EXPECT_FLOAT_EQ(bitmap.gamma, 3.0f);
    EXPECT_FLOAT_EQ(bitmap.enhanceAmount, 3.6f);

    // With the slider already at 70 the box keeps what was typed.
    typeInto(dialog.sbContrast, QStringLiteral("95"));
    QTest::qWait(AdjustImageDialog::kToneDebounceMs + 150);
    // 95 leads to 70 just as 90 did, but the slider is already there and does not move, so nothing
    // writes the box anew. Box and shape may therefore differ: 95 is shown while the contrast
    // stays 0.7.
    EXPECT_EQ(dialog.sbContrast->value(), 95);
    EXPECT_FLOAT_EQ(bitmap.contrast, 0.7f);
    dialog.reject();
}

TEST_F(AdjustImage, TheResultCarriesTheStoredPairAndUntouchedValuesExactly)
{
    // Numbers the controls cannot hold exactly: gamma 1.234 lies between two slider positions and
    // contrast 0.053 between 5 and 6. The checks use EXPECT_EQ instead of EXPECT_FLOAT_EQ on
    // purpose, since a value that went through a control and back would come out rounded.
    layer.subLayer(0).interval = 0.0798742f;
    layer.dpi = 25.4f / 0.0798742f;
    bitmap.gamma = 1.234f;
    bitmap.contrast = 0.053f;
    {
        AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
        dialog.accept();
        EXPECT_EQ(dialog.values.lineInterval, 0.0798742f);
        EXPECT_EQ(dialog.values.dpi, layer.dpi);
        float gamma = 0, contrast = 0;
        bitmap.getFloatProperty(3, gamma);
        bitmap.getFloatProperty(4, contrast);
        EXPECT_EQ(dialog.values.gamma, gamma);
        EXPECT_EQ(dialog.values.contrast, contrast);
    }
    {
        // 2540 DPI: the layer and the interval box, at its minimum, 0.01 mm.
        AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
        dialog.sbImgDPI->setValue(2540.0);
        EXPECT_FLOAT_EQ(layer.subLayer(0).interval, 0.01f);
        EXPECT_DOUBLE_EQ(dialog.sbImgInterval->value(), 0.01);
        dialog.hsGamma->setValue(20);
        dialog.reject();
        // reject fills dialog.values as well, with the edited numbers, before the layer and the
        // shape go back to their old ones. Slider position 20 stands for gamma 0.5.
        EXPECT_FLOAT_EQ(dialog.values.lineInterval, 0.01f);
        EXPECT_FLOAT_EQ(dialog.values.dpi, 2540.0f);
        EXPECT_FLOAT_EQ(dialog.values.gamma, 0.5f);
        // Cancel puts everything back.
        EXPECT_EQ(layer.subLayer(0).interval, 0.0798742f);
        EXPECT_EQ(layer.dpi, 25.4f / 0.0798742f);
        EXPECT_EQ(bitmap.gamma, 1.234f);
        EXPECT_EQ(bitmap.contrast, 0.053f);
    }
}

TEST_F(AdjustImage, AHacktoneLayerKeepsItsModeUnlessOneIsPicked)
{
    layer.ditherMode = 12;
    AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
    // Mode 12 has no row in the list, so nothing is selected. On accept, index -1 must leave the
    // mode as it was and not be taken for a mode.
    EXPECT_EQ(dialog.cbImgMode->currentIndex(), -1);
    dialog.accept();
    EXPECT_EQ(dialog.values.imageMode, 12);

    layer.ditherMode = 0;
    AdjustImageDialog plain(nullptr, nullptr, &bitmap);
    EXPECT_TRUE(plain.cbImgMode->toolTip().isEmpty());
    plain.cbImgMode->setCurrentIndex(2);
    EXPECT_EQ(plain.cbImgMode->toolTip(), imageModeTooltip(2));
    plain.accept();
    EXPECT_EQ(plain.values.imageMode, 2);
    // The picked mode 2 is found only in dialog.values; the layer is back at 0.
    EXPECT_EQ(layer.ditherMode, 0);
}

TEST_F(AdjustImage, ShiftKeepsTheDefaultPlaceAndAPositionOffScreenIsIgnored)
{
    prefs.adjustImgPosX = 20;
    prefs.adjustImgPosY = 30;
    prefs.adjustImgSizeX = 900;
    prefs.adjustImgSizeY = 650;
    {
        AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
        dialog.show();
        EXPECT_EQ(dialog.size(), QSize(900, 650));
        EXPECT_EQ(dialog.pos(), QPoint(20, 30));
        dialog.reject();
    }
    {
        // The reader stays in place through both construction and show, so the test holds
        // whichever of them asks for the keys. TearDown does not reset this hook, so it has to be
        // removed here, right after show.
        setKeyboardModifiersReader([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
        AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
        dialog.show();
        setKeyboardModifiersReader({});
        EXPECT_EQ(dialog.size(), QSize(968, 674));
        dialog.reject();
    }
    prefs.adjustImgPosX = -50000;
    AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
    dialog.show();
    // A saved place that is on no screen makes the dialog open at its default size of 968 x 674,
    // just as Shift does.
    EXPECT_EQ(dialog.size(), QSize(968, 674));
}

namespace {

// Records the alerts raised during its lifetime and answers each with the same button index. The
// handler captures this, so the object must stay where it was built. The destructor clears the
// handler and does not bring back an earlier one, so keep only one alive at a time.
struct Alerts
{
    Alerts(int answer = 0)
    {
        setAlertHandler([this, answer](const AlertBoxRequest &r) {
            titles << r.title;
            texts << r.text;
            return answer;
        });
    }
    ~Alerts() { setAlertHandler({}); }
    QStringList titles;
    QStringList texts;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A fatal assertion returns from this helper only: the test is marked as failed but carries
    // on. That form of return is also why helpers that use ASSERT must be void. The same holds for
    // choose below.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList listTexts(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Picks an entry as a user would. QComboBox sends activated only for user action and not for
// setCurrentIndex, so the signal is emitted by hand. The text must match an entry exactly.
void choose(AdjustImageDialog &dialog, const QString &text)
{
    const int index = dialog.cmbPreset->findText(text);
    ASSERT_GE(index, 0) << qPrintable(text);
    dialog.cmbPreset->setCurrentIndex(index);
    emit dialog.cmbPreset->activated(index);
}

} // namespace

TEST_F(AdjustImage, PresetsAreListedAndAppliedThroughTheList)
{
    writeFile(imagePresetsPath(), R"({"zeta": {"Gamma": 2.0}, "Alpha": {"ImgMode": "Halftone", "HalftoneCells": 80}})");
    AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
    EXPECT_EQ(listTexts(dialog.cmbPreset),
              (QStringList{"", "-----Built-In Presets-----", "Basic", "Black Paint on White",
                           "-------User Presets-------", "Alpha", "zeta"}));
    EXPECT_EQ(dialog.cmbPreset->currentIndex(), 0);

    // Headers and the blank entry apply nothing and cannot be deleted.
    Alerts alerts;
    // Choosing either entry must leave the layer alone, and the delete button must not even ask
    // its question, so the recorder stays empty.
    for (const QString &text : {QStringLiteral("-----Built-In Presets-----"), QString()}) {
        choose(dialog, text);
        QTest::mouseClick(dialog.pbDeletePreset, Qt::LeftButton);
    }
    EXPECT_TRUE(alerts.titles.isEmpty());
    EXPECT_EQ(layer.ditherMode, 4);

    choose(dialog, QStringLiteral("Basic"));
    EXPECT_FLOAT_EQ(bitmap.gamma, 0.7f);
    EXPECT_FLOAT_EQ(bitmap.brightness, -0.05f);
    EXPECT_FLOAT_EQ(bitmap.enhanceAmount, 2.5f);
    EXPECT_EQ(bitmap.enhanceRadius, 4);
    // The preset's 318 DPI is stored as a pair again: 25.4 / 318 is about 0.0799 mm. The box for
    // the enhance amount counts in percent, so 2.5 in the shape is 250 there.
    EXPECT_FLOAT_EQ(layer.subLayer(0).interval, 25.4f / 318.0f);
    EXPECT_FLOAT_EQ(layer.dpi, 318.0f);
    EXPECT_EQ(dialog.sbEnhanceAmount->value(), 250);
    EXPECT_EQ(dialog.bmMapProcessed->picture(), scannerTarget(bitmap, layer));

    // Without "ImgInterval" the interval and DPI stay.
    choose(dialog, QStringLiteral("Alpha"));
    EXPECT_EQ(layer.ditherMode, 7);
    EXPECT_FLOAT_EQ(layer.cellsPerInch, 80.0f);
    EXPECT_FLOAT_EQ(layer.dpi, 318.0f);
    // Cancel goes back to the state from before the dialog opened, not just before the last
    // preset: both Basic and Alpha are undone.
    dialog.reject();
    EXPECT_EQ(layer.ditherMode, 4);
    EXPECT_FLOAT_EQ(layer.subLayer(0).interval, 0.5f);
}

TEST_F(AdjustImage, APresetOnALinkedLayerChangesOnlyTheImageAndBadValuesAreSkipped)
{
    // One good value among four bad ones. The text for gamma and the fractional radius are
    // skipped, contrast 9.0 is held to 0.7, the interval is raised to its minimum, and brightness
    // still arrives, so a bad value does not stop the rest of the preset.
    writeFile(imagePresetsPath(), R"({"Odd": {"ImgInterval": 0, "Gamma": "bright", "Contrast": 9.0,
                                     "EnhanceRadius": 2.5, "Brightness": 0.1}})");
    {
        AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
        choose(dialog, QStringLiteral("Odd"));
        // A zero interval is raised to the box's minimum, the laser
        // editor's 0.01 mm, never divided by.
        EXPECT_FLOAT_EQ(layer.subLayer(0).interval, 0.01f);
        EXPECT_FLOAT_EQ(layer.dpi, 25.4f / 0.01f);
        EXPECT_FLOAT_EQ(bitmap.gamma, 1.0f);
        EXPECT_FLOAT_EQ(bitmap.contrast, 0.7f);
        EXPECT_EQ(bitmap.enhanceRadius, 0);
        EXPECT_FLOAT_EQ(bitmap.brightness, 0.1f);
        dialog.reject();
    }
    CutLibraryEntry entry;
    entry.settings.copyFrom(layer, -1);
    entry.settings.linkPath.clear();
    g_entry = &entry;
    g_entrySettings = &entry.settings;
    setCutLibraryFinder(fakeLibrary);
    layer.linkPath = QStringLiteral("Slate/3.0000/Photo");
    AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
    choose(dialog, QStringLiteral("Black Paint on White"));
    EXPECT_FLOAT_EQ(bitmap.gamma, 1.5f);
    // The dialog is still open, so these values are not the work of a cancel: the preset reached
    // the image's gamma but neither the layer nor the library entry it links to.
    EXPECT_FALSE(layer.negative);
    EXPECT_FALSE(entry.settings.negative);
    EXPECT_FLOAT_EQ(layer.subLayer(0).interval, 0.5f);
    EXPECT_EQ(layer.ditherMode, 4);
}

TEST_F(AdjustImage, SavingAPresetProposesTheCopyAndWritesTheFile)
{
    ScriptedDialogs dialogs;
    QString proposed;
    QList<bool> ticked;
    dialogs.answer("SaveImagePresetDialog", [&](QDialog &d) {
        auto &save = static_cast<SaveImagePresetDialog &>(d);
        proposed = save.txtName->text();
        // The order here is the order of the expected list below, whose two false entries are the
        // halftone cells and the halftone angle.
        for (QCheckBox *box : {save.cbImgMode, save.cbNegative, save.cbHalftoneCells, save.cbHalftoneAngle,
                               save.cbImgInterval, save.cbContrast, save.cbEnhanceRadius, save.cbBrightness,
                               save.cbEnhanceAmount, save.cbGamma})
            ticked << box->isChecked();
        return int(QDialog::Accepted);
    });
    AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
    choose(dialog, QStringLiteral("Basic"));
    QTest::mouseClick(dialog.pbSavePreset, Qt::LeftButton);
    EXPECT_EQ(proposed, QStringLiteral("Basic (copy)"));
    EXPECT_EQ(ticked, (QList<bool>{true, true, false, false, true, true, true, true, true, true}));
    EXPECT_EQ(dialog.cmbPreset->currentText(), QStringLiteral("Basic (copy)"));

    QFile file(imagePresetsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("\n    \"Basic (copy)\": {\n        \"Brightness\": "));
    // The interval is a float widened to double, hence the long tail of digits, and the mode is
    // stored by name, not by number. Keys are written in alphabetical order with four spaces of
    // indent, which the text searches here depend on.
    EXPECT_TRUE(text.contains("\"ImgInterval\": 0.07987421005964279,\n        \"ImgMode\": \"Stucki\","));
    EXPECT_LT(text.indexOf("\"EnhanceAmount\""), text.indexOf("\"Gamma\""));
}

// The user's file is there but reads as no presets (cut short, another
// program's, a folder): the first save keeps it aside under a name of its
// own, beside any copy kept before, and writes the presets in its place.
TEST_F(AdjustImage, AnUnreadableUserFileIsKeptAsideBeforeTheFirstSave)
{
    const QString path = imagePresetsPath();
    const QByteArray damaged = R"({"Kept": {"Gamma": 2.0)";
    writeFile(path, damaged);
    // Takes the first backup name, so the damaged file has to move on to ".old.2" and this older
    // copy must survive unchanged.
    writeFile(path + ".old", "an older copy");
    ScriptedDialogs dialogs;
    QString name = QStringLiteral("Mine");
    // Captures name by reference, so changing it between clicks gives the next save another preset
    // name.
    dialogs.answer("SaveImagePresetDialog", [&](QDialog &d) {
        static_cast<SaveImagePresetDialog &>(d).txtName->setText(name);
        return int(QDialog::Accepted);
    });
    Alerts alerts;
    {
        AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
        EXPECT_TRUE(dialog.userPresets.isEmpty());
        QTest::mouseClick(dialog.pbSavePreset, Qt::LeftButton);
        name = QStringLiteral("Second");
        QTest::mouseClick(dialog.pbSavePreset, Qt::LeftButton);
    }
    EXPECT_TRUE(alerts.titles.isEmpty());
    EXPECT_EQ(readTestFile(path + ".old"), "an older copy");
    EXPECT_EQ(readTestFile(path + ".old.2"), damaged);
    // The second save finds a file that reads well, written by the first, so it sets nothing
    // aside.
    EXPECT_FALSE(QFileInfo::exists(path + ".old.3"));
    EXPECT_EQ(JsonFile(path).root().toMap().keys(), (QStringList{"Mine", "Second"}));

    ASSERT_TRUE(QFile::remove(path));
    // Puts a folder where the preset file belongs; the file had to be removed first. The new
    // dialog then starts without presets, so the save leaves "Third" alone in the file, and the
    // folder moves with its contents to the next free name, ".old.3".
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));
    name = QStringLiteral("Third");
    AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
    QTest::mouseClick(dialog.pbSavePreset, Qt::LeftButton);
    EXPECT_TRUE(alerts.titles.isEmpty());
    EXPECT_TRUE(QFileInfo(path + ".old.3/inside").isDir());
    EXPECT_EQ(JsonFile(path).root().toMap().keys(), QStringList{"Third"});
}

TEST_F(AdjustImage, AFailedWriteOfTheUserPresetsSaysSoAndKeepsThePreset)
{
    // A folder that takes no new file: nothing can be written there.
    ReadOnlyFolder locked(presetsFolder());
    // Some accounts, such as root, can write in spite of the folder's permissions. The failure
    // cannot be produced there, so the test is skipped instead of failing.
    if (!locked.available())
        GTEST_SKIP() << "the presets folder cannot be made read-only here";
    ScriptedDialogs dialogs;
    dialogs.answer("SaveImagePresetDialog", [](QDialog &d) {
        auto &save = static_cast<SaveImagePresetDialog &>(d);
        save.txtName->setText(QStringLiteral("Mine"));
        return int(QDialog::Accepted);
    });
    Alerts alerts;
    AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
    QTest::mouseClick(dialog.pbSavePreset, Qt::LeftButton);
    EXPECT_EQ(alerts.titles, QStringList{"Error saving presets"});
    // The failed write costs only the file: the preset stays in the dialog's memory and is the
    // selected entry.
    EXPECT_EQ(dialog.cmbPreset->currentText(), QStringLiteral("Mine"));
    EXPECT_TRUE(dialog.userPresets.contains(QStringLiteral("Mine")));
}

TEST_F(AdjustImage, DeleteAsksFirst)
{
    writeFile(imagePresetsPath(), R"({"Mine": {"Gamma": 2.0}})");
    AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
    choose(dialog, QStringLiteral("Mine"));
    {
        // Answer 1 declines the question and 0 confirms it. The inner block ends this recorder
        // before the next one is installed; otherwise its destructor would remove the later
        // handler.
        Alerts no(1);
        QTest::mouseClick(dialog.pbDeletePreset, Qt::LeftButton);
        EXPECT_EQ(no.titles, QStringList{"Delete Image Preset"});
        EXPECT_EQ(no.texts, QStringList{"Are you sure you want to delete the preset \"Mine\"?"});
        EXPECT_TRUE(dialog.userPresets.contains(QStringLiteral("Mine")));
    }
    Alerts yes(0);
    QTest::mouseClick(dialog.pbDeletePreset, Qt::LeftButton);
    EXPECT_FALSE(dialog.userPresets.contains(QStringLiteral("Mine")));
    EXPECT_EQ(dialog.cmbPreset->findText(QStringLiteral("Mine")), -1);
    QFile file(imagePresetsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("Mine"));
}

TEST_F(AdjustImage, ImportAndExportGoThroughTheChooserAndTheFileDialog)
{
    writeFile(imagePresetsPath(), R"({"Basic": {"Gamma": 2.0}, "Other": {"Gamma": 1.5}})");
    QTemporaryDir exchange;
    const QString single = exchange.filePath(QStringLiteral("single.vtimg"));
    writeFile(single, R"({"Basic": {"Gamma": 0.5}})");
    QString answer = single;
    QList<FileDialogRequest> asked;
    // Returns whatever answer holds at the time of the click, so the test steers each later file
    // dialog by assigning to it.
    setFileDialogHandler([&](const FileDialogRequest &r, int &) {
        asked << r;
        return QStringList{answer};
    });
    ScriptedDialogs dialogs;
    AdjustImageDialog dialog(nullptr, nullptr, &bitmap);

    // One preset named like a user preset: kept under a dated name, no chooser.
    QTest::mouseClick(dialog.pbImport, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Import Image Presets"));
    EXPECT_EQ(asked[0].filters, QStringList{"Vantor Image Presets (*.vtimg)"});
    EXPECT_EQ(prefs.lastExportPath, QDir(exchange.path()).absolutePath());
    // No answer has been scripted for the chooser yet, and none is needed: a file with a single
    // preset is imported directly.
    EXPECT_TRUE(dialogs.run().isEmpty());
    QStringList names = dialog.userPresets.keys();
    ASSERT_EQ(names.size(), 3);
    // The map keeps its keys sorted and a shorter name comes before its own extensions, so the
    // order is "Basic", "Basic (date)", "Other" and the dated one is at index 1.
    const QString dated = names[1];
    EXPECT_TRUE(QRegularExpression(R"(^Basic \([A-Z][a-z]{2} \d{1,2}, \d\d:\d\d:\d\d\)$)").match(dated).hasMatch())
        << qPrintable(dated);
    EXPECT_EQ(dialog.userPresets.value(QStringLiteral("Basic")).toMap().value("Gamma").toDouble(), 2.0);

    // The same file again within the second: a third name, nothing replaced.
    QTest::mouseClick(dialog.pbImport, Qt::LeftButton);
    // The space and bracket in the pattern leave out plain "Basic". Should the clock move on a
    // second between the two clicks, the dated names differ anyway, so the checks hold in both
    // cases.
    const QStringList dates = dialog.userPresets.keys().filter(QRegularExpression(R"(^Basic \()"));
    ASSERT_EQ(dates.size(), 2) << qPrintable(dates.join('|'));
    for (const QString &name : dates)
        EXPECT_EQ(dialog.userPresets.value(name).toMap().value("Gamma").toDouble(), 0.5) << qPrintable(name);
    EXPECT_EQ(dialog.userPresets.value(QStringLiteral("Basic")).toMap().value("Gamma").toDouble(), 2.0);

    // Two or more open the chooser with all ticked.
    const QString two = exchange.filePath(QStringLiteral("two.vtimg"));
    writeFile(two, R"({"A": {"Gamma": 1.1}, "B": {"Gamma": 1.2}})");
    answer = two;
    QStringList chooserTitles;
    dialogs.answer("PresetExportChooserDialog", [&](QDialog &d) {
        chooserTitles << d.windowTitle();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(dialog.pbImport, Qt::LeftButton);
    EXPECT_EQ(chooserTitles, QStringList{"Import Image Presets"});
    EXPECT_TRUE(dialog.userPresets.contains(QStringLiteral("A")));
    EXPECT_TRUE(dialog.userPresets.contains(QStringLiteral("B")));

    // Export: the chosen presets to the chosen file.
    const QString out = exchange.filePath(QStringLiteral("out.vtimg"));
    answer = out;
    choose(dialog, QStringLiteral("Other"));
    QTest::mouseClick(dialog.pbExport, Qt::LeftButton);
    EXPECT_EQ(asked.last().caption, QStringLiteral("Export Image Presets"));
    EXPECT_EQ(chooserTitles.last(), QStringLiteral("Export Image Presets"));
    EXPECT_EQ(asked.last().mode, int(FileDialogSaveFile));
    JsonFile written(out);
    // The script accepts the chooser as it opened. By now there are six user presets, "Basic", its
    // two dated copies, "Other", "A" and "B", yet only the one selected in the list is written, so
    // that one alone was ticked.
    EXPECT_EQ(written.root().toMap().keys(), QStringList{"Other"});

    // A failed export says so.
    answer = exchange.filePath(QStringLiteral("no such folder/out.vtimg"));
    Alerts alerts;
    QTest::mouseClick(dialog.pbExport, Qt::LeftButton);
    EXPECT_EQ(alerts.titles, QStringList{"Error exporting presets"});
}

TEST_F(AdjustImage, ABadImportFileIsReportedAndChangesNothing)
{
    QTemporaryDir exchange;
    // A null content means the file is not created, and a null text means the message comes from
    // the file error, for which the test asks only that it names the path.
    const struct
    {
        const char *name;
        const char *content; // null: no file
        const char *text;    // null: the file's error text
    } cases[] = {
        {"array.vtimg", "[1, 2]", "Image preset import data is invalid."},
        {"empty.vtimg", "{}", "No data found in preset import file."},
        {"missing.vtimg", nullptr, nullptr},
    };
    AdjustImageDialog dialog(nullptr, nullptr, &bitmap);
    const QVariantMap before = dialog.userPresets;
    for (const auto &c : cases) {
        const QString path = exchange.filePath(QString::fromLatin1(c.name));
        if (c.content)
            writeFile(path, c.content);
        // The path is captured by value because the handler outlives this pass of the loop: it
        // stays installed until the next pass or TearDown replaces it.
        setFileDialogHandler([path](const FileDialogRequest &, int &) { return QStringList{path}; });
        Alerts alerts;
        QTest::mouseClick(dialog.pbImport, Qt::LeftButton);
        ASSERT_EQ(alerts.titles, QStringList{"Error importing presets"}) << c.name;
        if (c.text)
            EXPECT_EQ(alerts.texts.first(), QString::fromLatin1(c.text));
        else
            EXPECT_TRUE(alerts.texts.first().contains(path)) << qPrintable(alerts.texts.first());
        EXPECT_EQ(dialog.userPresets, before);
        // The settings folder is new for each test and held no preset file, so a file here would
        // mean that a failed import had saved something.
        EXPECT_FALSE(QFile::exists(imagePresetsPath())) << c.name;
    }
}

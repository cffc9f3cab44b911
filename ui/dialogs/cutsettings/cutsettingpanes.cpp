// The type panes of both editors, the mode change, the scan-pattern picture,
// the dither sample with the image-mode reactions, the galvo clean-up pass
// of 3D slicing and the laser editor's overscan distance.

#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

#include "geometry/raster/dithertables.h"
#include "geometry/raster/halftone.h"
#include "geometry/raster/imagemodes.h"
#include "ui/theme/core_theme.h"
#include "ui/theme/icontheme.h"
#include "ui/theme/stylesheets.h"

#include <QDebug>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace cutsettings;

namespace {

constexpr int kDitherWidth = 384;
constexpr int kDitherHeight = 138;
constexpr int kHalftoneScale = 200; // cell size = this / cells per inch
constexpr int kDitherLevel = 128;

template <class Dialog>
int shownIndex(const Dialog &d)
{
    const int i = d.currentSubLayer;
    return i >= 0 && i < d.workingCopy.subLayerCount() ? i : 0;
}

template <class Dialog>
qint32 shownType(const Dialog &d)
{
    return d.workingCopy.subLayer(shownIndex(d)).type;
}

// The interface font size the window handed to the style sheets.
float interfaceFontHeight()
{
    const StyleSheets *sheets = appState().styleSheets;
    return sheets ? sheets->baseFontSize() : StyleSheets::kFallbackBaseFontSize;
}

bool darkScheme()
{
    const Core_Theme *theme = appState().theme;
    return theme && theme->colorScheme() == 1;
}

// The fill-pane controls an offset fill has no use for.
template <class Form>
QList<QWidget *> sharedFillControls(Form *f)
{
    return {f->rbMergeAll,   f->rbMergeGroups, f->rbIndependent, f->cbBiDirectional, f->cbCrossHatch,
            f->lblScanAngle, f->sbAngle,       f->lblRampLength, f->sbRampLength,    f->cbFloodFill};
}

// The direction picture of a fill or image scan, turned to its angle.
QPixmap scanPatternPicture(bool image, bool offsetFill, bool bidir, int angle, bool crossHatch, bool mirrored,
                           const QColor &background)
{
    QPixmap picture(offsetFill ? QStringLiteral(":/res/icons/offsetfill.png")
                    : bidir    ? QStringLiteral(":/res/icons/bidirectional.png")
                               : QStringLiteral(":/res/icons/unidirectional.png"));
    if (darkScheme())
        picture = invertPixmapLightness(picture);

    const int side = image ? 80 : 110;
    QPixmap canvas(side, side);
    canvas.fill(background);
    if (picture.isNull())
        return canvas;
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double scale = 0.7 * side / picture.width();
    const double sign = mirrored ? -1.0 : 1.0;
    const auto draw = [&](double degrees) {
        painter.save();
        painter.translate(side / 2.0, side / 2.0);
        painter.rotate(sign * degrees);
        painter.scale(sign * scale, scale);
        painter.drawPixmap(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
        painter.restore();
    };
    draw(-angle);
    if (!image && !offsetFill && crossHatch) {
        painter.setOpacity(0.4);
        draw(90 - angle);
    }
    return canvas;
}

// The dither sample of the image mode. The galvo editor's 3D slicing has
// no dither of its own and shows black.
template <class Dialog>
void renderDitherPreview(Dialog &d, bool galvo)
{
    auto *f = d.form;
    if (d.previewImage.isNull()) {
        d.previewImage = QImage(QStringLiteral(":/res/icons/DitherPreview.png"))
                             .scaled(kDitherWidth, kDitherHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    DitherTables tables;
    buildDitherTables(tables, 1.0f);
    const int mode = f->cbImgMode->currentIndex();

    QImage result;
    if (mode == 7) {
        result = halftoneImage(d.previewImage, float(kHalftoneScale / f->sbHalftoneCells->value()),
                               float(f->sbHalftoneAngle->value()));
    } else if (galvo && mode == 10) {
        result = QImage(kDitherWidth, kDitherHeight, QImage::Format_ARGB32);
        result.fill(Qt::black);
    } else {
        result = processImageForMode(tables, d.previewImage, mode, kDitherLevel);
        // HackTone writes eight output pixels for every source pixel.
        if (mode == 12 && !result.isNull())
            result = result.scaled(result.width() / 8, result.height(), Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
    }
    d.previewPixmap = QPixmap::fromImage(result);
    f->lblDitherDesc->setText(imageModeTooltip(mode));
    f->lblDitherPreview->setPixmap(d.previewPixmap);
}

template <class Form>
void setImageGroupingEnabled(Form *f, bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(f->rbMergeAll_Image), static_cast<QWidget *>(f->rbMergeGroups_Image),
                       static_cast<QWidget *>(f->rbIndependent_Image)})
        w->setEnabled(enabled);
}

// The tab of the shown sub-layer after its type changed.
template <class Dialog>
void relabelCurrentTab(Dialog &d, const QIcon &icon)
{
    QTabBar *bar = d.form->tabCuts;
    const int tab = bar->currentIndex();
    if (tab < 0)
        return;
    const CutSubLayer &sub = d.workingCopy.subLayer(shownIndex(d));
    const QString name = sub.subname.isEmpty() ? cutTypeDisplayName(sub.type) : sub.subname;
    bar->setTabText(tab, QStringLiteral("%1 %2").arg(name).arg(tab + 1));
    bar->setTabIcon(tab, icon);
}

// Moves everything above the dialog's last row (its OK and Cancel row) into a
// scroll area, once.
void scrollAllButLastRow(QDialog &d)
{
    auto *top = qobject_cast<QBoxLayout *>(d.layout());
    if (!top || top->count() < 2 || d.findChild<QScrollArea *>(QStringLiteral("saLayerEditor")))
        return;
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(top->spacing());
    while (top->count() > 1) {
        QLayoutItem *item = top->takeAt(0);
        if (QLayout *l = item->layout())
            inner->addLayout(l);
        else if (QWidget *w = item->widget()) {
            inner->addWidget(w);
            delete item;
        } else
            inner->addItem(item);
    }
    auto *content = new QWidget;
    content->setLayout(inner);
    auto *area = new QScrollArea(&d);
    area->setObjectName(QStringLiteral("saLayerEditor"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    // It scrolls up and down only: as wide as the settings need.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setMinimumWidth(content->minimumSizeHint().width() + area->verticalScrollBar()->sizeHint().width());
    top->insertWidget(0, area, 1);
    // Made while the dialog is being shown: shown now, not a turn later.
    area->show();
    // Its least size counts before the dialog is resized.
    top->activate();
}

// On a laptop's screen the full height would put the OK and Cancel row below
// the screen's edge: the dialog takes the screen's height instead, scrolling
// its settings when even its least height is too tall, and moves up onto it.
template <class Dialog>
void resizeWithinScreen(Dialog &d, int width, int height)
{
    const QScreen *screen = d.screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const int frame = d.frameGeometry().height() - d.height();
    // The layout's own least height, counting what changed since its last
    // pass (the sub-layer tabs' least height): a window's least size hint is
    // already cut to the screen, which would hide that it does not fit.
    QLayout *layout = d.layout();
    if (layout) {
        layout->invalidate();
        layout->activate();
    }
    const int least = layout ? layout->totalMinimumSize().height() : d.minimumSizeHint().height();
    if (screen && std::max(height, least) + frame > room.height()) {
        if (least + frame > room.height())
            scrollAllButLastRow(d);
        height = std::max(room.height() - frame, d.minimumSizeHint().height());
    }
    d.resize(width, height);
    if (screen && d.frameGeometry().bottom() > room.bottom())
        d.move(d.x(), std::max(room.top(), room.bottom() + 1 - d.frameGeometry().height()));
}

template <class Dialog>
void resizeOnShow(Dialog &d)
{
    d.form->tabCuts->setMinimumHeight(d.form->tabCuts->sizeHint().height());
    const QSize hint = d.sizeHint();
    resizeWithinScreen(d, std::min(hint.width(), 500), hint.height());
}

} // namespace

// --- pages ---------------------------------------------------------------

void CutSettingEdit::UpdateTypePane()
{
    Ui::CutSettingEdit *f = form;
    if (!paneSizesMeasured) {
        // The fill page is as tall as the line page; the room above it
        // grows with the screen's scale and the interface font.
        const double ratio = devicePixelRatioF();
        const float fontHeight = interfaceFontHeight();
        const int buffer = int(ratio * 35.0 + double(fontHeight) * double(fontHeightFactor));
        qDebug().noquote().nospace() << "Pixel Ratio:\t\t" << ratio;
        qDebug().noquote().nospace() << "Font Height:\t\t" << fontHeight;
        qDebug().noquote().nospace() << "Buffer Height:\t\t" << buffer;
        paneHeightLine = f->twLine->height() + buffer;
        paneHeightFill = paneHeightLine;
        paneHeightImage = f->swTypePane->height();
        paneSizesMeasured = true;
    }
    const qint32 type = shownType(*this);
    if (type == CutType_Image) {
        f->swTypePane->setCurrentIndex(2);
        updateDitherPreview();
        f->grp_Tabs->hide();
        f->swTypePane->setMaximumHeight(paneHeightImage);
    } else if (type == CutType_Line) {
        f->swTypePane->setCurrentIndex(0);
        f->grp_Tabs->setVisible(!beginnerMode());
        f->swTypePane->setMaximumHeight(paneHeightLine);
    } else if (type == CutType_Fill || type == CutType_OffsetFill) {
        f->swTypePane->setCurrentIndex(1);
        f->grp_Tabs->hide();
        f->swTypePane->setMaximumHeight(paneHeightFill);
        const bool fill = type == CutType_Fill;
        QList<QWidget *> controls = sharedFillControls(f);
        controls << f->cbOverscan << f->sbOverscan << f->lblOverscanSuffix;
        for (QWidget *w : std::as_const(controls))
            w->setEnabled(fill);
    }
    // Once shown, the editor keeps the size it has (the user's, or the
    // screen's height on a small screen) when the page changes with the
    // layer or the mode; it only grows taller where the new page needs more.
    if (isVisible()) {
        resizeWithinScreen(*this, width(), std::max(height(), sizeHint().height()));
    } else {
        adjustSize();
    }
}

void CutSettingEditGalvo::UpdateTypePane()
{
    Ui::CutSettingEditGalvo *f = form;
    const qint32 type = shownType(*this);
    if (type == CutType_Image) {
        f->swTypePane->setCurrentIndex(2);
        updateDitherPreview();
    } else if (type == CutType_Line) {
        f->swTypePane->setCurrentIndex(0);
    } else if (type == CutType_Fill || type == CutType_OffsetFill) {
        f->swTypePane->setCurrentIndex(1);
        const bool fill = type == CutType_Fill;
        QList<QWidget *> controls = sharedFillControls(f);
        controls << f->lblAnglePerPass << f->sbAnglePerPass << f->cbAutoRotate << f->cbEnableDotWidthAdjust_Scan
                 << f->sbDotWidth_Scan << f->lblDotWidth_Scan;
        for (QWidget *w : std::as_const(controls))
            w->setEnabled(fill);
        f->lineCutAfter->setEnabled(false);
    }
    // Any page of a type leaves the timing page.
    f->pbEditTiming->setText(tr("Show Timings"));
}

// --- mode change ---------------------------------------------------------

void CutSettingEdit::on_cbCutMode_currentIndexChanged(int mode)
{
    if (updating || mode < 0)
        return;
    workingCopy.subLayer(shownIndex(*this)).type = mode;
    UpdateTypePane();
    if (mode == CutType_Image) {
        UpdateScanPattern(true, false);
    } else if (mode == CutType_OffsetFill) {
        UpdateScanPattern(false, true);
    } else if (mode == CutType_Fill) {
        UpdateScanPattern(false, false);
        updateOverscanLabel();
    }
    relabelCurrentTab(*this, mode == CutType_Fill         ? iconFill
                             : mode == CutType_OffsetFill ? iconOffsetFill
                                                          : iconCut);
    UpdateTabPreview();
}

void CutSettingEditGalvo::on_cbCutMode_currentIndexChanged(int mode)
{
    if (updating || mode < 0)
        return;
    workingCopy.subLayer(shownIndex(*this)).type = mode;
    UpdateTypePane();
    if (mode == CutType_Image)
        UpdateScanPattern(true, false);
    else if (mode == CutType_OffsetFill)
        UpdateScanPattern(false, true);
    else if (mode == CutType_Fill)
        UpdateScanPattern(false, false);
    relabelCurrentTab(*this, mode == CutType_Fill         ? iconFill
                             : mode == CutType_OffsetFill ? iconOffsetFill
                             : mode == CutType_Image      ? iconImage
                                                          : iconCut);
    UpdateTabPreview();
}

// --- scan pattern --------------------------------------------------------

void CutSettingEdit::UpdateScanPattern(bool image, bool offsetFill)
{
    Ui::CutSettingEdit *f = form;
    const bool bidir = image ? f->cbImgBiDir->isChecked() : f->cbBiDirectional->isChecked();
    const int angle = image ? f->sbImgAngle->value() : f->sbAngle->value();
    // The picture shows the scan as it lands on the material.
    bool mirrored = false;
    if (!offsetFill) {
        if (const LaserDevice *device = editorDevice(protocol))
            mirrored = device->mirrorX != device->mirrorY;
    }
    const QColor background = f->groupBox_2->palette().color(QPalette::Button);
    const QPixmap canvas =
        scanPatternPicture(image, offsetFill, bidir, angle, f->cbCrossHatch->isChecked(), mirrored, background);
    (image ? f->lblScanImgPattern : f->lblScanVecPattern)->setPixmap(canvas);
}

void CutSettingEditGalvo::UpdateScanPattern(bool image, bool offsetFill)
{
    Ui::CutSettingEditGalvo *f = form;
    const bool bidir = image ? f->cbImgBiDir->isChecked() : f->cbBiDirectional->isChecked();
    const int angle = image ? f->sbImgAngle->value() : f->sbAngle->value();
    const QColor background = palette().color(QPalette::Button);
    const QPixmap canvas =
        scanPatternPicture(image, offsetFill, bidir, angle, f->cbCrossHatch->isChecked(), false, background);
    (image ? f->lblScanImgPattern : f->lblScanVecPattern)->setPixmap(canvas);
}

void CutSettingEdit::on_cbImgBiDir_clicked()
{
    UpdateScanPattern(true, false);
}

void CutSettingEdit::on_sbImgAngle_valueChanged(int)
{
    UpdateScanPattern(true, false);
}

void CutSettingEdit::on_sbAngle_valueChanged(int)
{
    UpdateScanPattern(false, false);
}

void CutSettingEdit::on_cbBiDirectional_clicked()
{
    UpdateScanPattern(false, false);
}

void CutSettingEdit::on_cbCrossHatch_clicked()
{
    UpdateScanPattern(false, false);
}

void CutSettingEditGalvo::on_cbImgBiDir_clicked()
{
    UpdateScanPattern(true, false);
}

void CutSettingEditGalvo::on_sbImgAngle_valueChanged(int)
{
    UpdateScanPattern(true, false);
}

void CutSettingEditGalvo::on_sbAngle_valueChanged(int)
{
    UpdateScanPattern(false, false);
}

void CutSettingEditGalvo::on_cbBiDirectional_clicked()
{
    UpdateScanPattern(false, false);
}

void CutSettingEditGalvo::on_cbCrossHatch_clicked()
{
    UpdateScanPattern(false, false);
}

// --- dither sample and image modes ---------------------------------------

void CutSettingEdit::updateDitherPreview()
{
    Ui::CutSettingEdit *f = form;
    renderDitherPreview(*this, false);
    const int mode = f->cbImgMode->currentIndex();
    setImageGroupingEnabled(f, mode != 9);
    const bool halftone = mode == 7 && !f->cbPassThrough->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(f->lblHalftoneCells), static_cast<QWidget *>(f->sbHalftoneCells),
                       static_cast<QWidget *>(f->lblHalftoneAngle), static_cast<QWidget *>(f->sbHalftoneAngle)})
        w->setEnabled(halftone);
}

void CutSettingEditGalvo::updateDitherPreview()
{
    Ui::CutSettingEditGalvo *f = form;
    renderDitherPreview(*this, true);
    const int mode = f->cbImgMode->currentIndex();
    setImageGroupingEnabled(f, mode != 9 && mode != 11);

    const bool passThrough = f->cbPassThrough->isChecked();
    const QList<QWidget *> halftoneControls = {f->lblHalftoneCells, f->sbHalftoneCells, f->lblHalftoneAngle,
                                               f->sbHalftoneAngle};
    const QList<QWidget *> dotControls = {f->lblMinDotDelay, f->lblMaxDotDelay, f->sbMinDotDelay, f->sbMaxDotDelay};
    const QList<QWidget *> sliceControls = {f->lblAnglePerPass_Img, f->sbAnglePerPass_Img};
    int page = 0;
    bool halftone = false, dots = false, slices = false;
    if (mode == 7 && !passThrough) {
        halftone = true;
    } else if (mode == 11 && !passThrough) {
        page = 1;
        dots = true;
    } else if (mode == 10 && !passThrough) {
        page = 2;
        slices = true;
    }
    f->swHalftoneOrDot->setCurrentIndex(page);
    for (QWidget *w : halftoneControls)
        w->setEnabled(halftone);
    for (QWidget *w : dotControls)
        w->setEnabled(dots);
    for (QWidget *w : sliceControls)
        w->setEnabled(slices);
}

void CutSettingEdit::on_sbHalftoneCells_valueChanged(double)
{
    updateDitherPreview();
}

void CutSettingEdit::on_sbHalftoneAngle_valueChanged(double)
{
    updateDitherPreview();
}

void CutSettingEditGalvo::on_sbHalftoneCells_valueChanged(double)
{
    updateDitherPreview();
}

void CutSettingEditGalvo::on_sbHalftoneAngle_valueChanged(double)
{
    updateDitherPreview();
}

void CutSettingEdit::on_cbImgMode_currentIndexChanged(int mode)
{
    Ui::CutSettingEdit *f = form;
    f->cbImgMode->setToolTip(imageModeTooltip(mode));
    updateDitherPreview();
    f->lblRampLength_Image->setEnabled(mode == 0);
    f->sbRampLength_Image->setEnabled(mode == 0);
    // Controllers without a minimum power of their own use it only for
    // grey-scale engraving.
    if (protocol && !protocol->supportsMinPower()) {
        f->lblMinPower->setEnabled(mode == 9);
        f->sbMinPower->setEnabled(mode == 9);
    }
}

void CutSettingEditGalvo::on_cbImgMode_currentIndexChanged(int mode)
{
    Ui::CutSettingEditGalvo *f = form;
    f->cbImgMode->setToolTip(imageModeTooltip(mode));
    updateDitherPreview();
    f->lblRampLength_Image->setEnabled(mode == 0);
    f->sbRampLength_Image->setEnabled(mode == 0);
    if (protocol && !protocol->supportsMinPower()) {
        f->lblMinPower->setEnabled(mode == 9 || mode == 11);
        f->sbMinPower->setEnabled(mode == 9 || mode == 11);
    }
    f->cbEnableCleanUpPass->setVisible(mode == 10);
    // While a layer loads, the clean-up box still shows the layer shown
    // before; the load settles the clean-up pass itself once the box is set.
    if (!updating)
        updateCleanupPass();
}

// --- galvo clean-up pass -------------------------------------------------

void CutSettingEditGalvo::on_cbEnableCleanUpPass_clicked()
{
    updateCleanupPass();
}

// 3D slicing can be followed by a fill pass that cleans the engraved
// surface: it lives as a second, fill sub-layer of the image layer.
void CutSettingEditGalvo::updateCleanupPass()
{
    Ui::CutSettingEditGalvo *f = form;
    if (workingCopy.subLayerCount() == 0 || workingCopy.subLayer(0).type != CutType_Image)
        return;
    if (f->cbImgMode->currentIndex() == 10 && f->cbEnableCleanUpPass->isChecked()) {
        if (workingCopy.subLayerCount() == 1) {
            CutSubLayer cleanup;
            cleanup.type = CutType_Fill;
            cleanup.subname = tr("Cleanup");
            cleanup.isCleanup = true;
            workingCopy.subLayers.append(cleanup);
        }
        workingCopy.subLayer(1).suboutput = true;
        if (workingCopy.subLayer(0).subname.isEmpty())
            workingCopy.subLayer(0).subname = QStringLiteral("3D Slice");
        f->tabCuts->show();
        RebuildSubLayerTabs(-1);
        return;
    }
    if (workingCopy.subLayerCount() >= 2 && workingCopy.subLayer(1).isCleanup)
        workingCopy.subLayer(1).suboutput = false;
    f->tabCuts->hide();
}

// --- overscan distance ---------------------------------------------------

// How far the head runs past a fill line: the overscan share of the speed.
void CutSettingEdit::updateOverscanLabel()
{
    if (protocol && !protocol->supportsOverscan())
        return;
    Ui::CutSettingEdit *f = form;
    const Units &u = displayUnits();
    const double speed = f->sbSpeed->value() / double(u.speedFactor);
    const qint32 type = shownType(*this);
    const auto distance = [&](const QDoubleSpinBox *percent) {
        return QString::asprintf("%2.2f", percent->value() * speed / 100.0 * double(u.lengthFactor)) + u.lengthAbbrev;
    };
    if (type == CutType_Fill && f->cbOverscan->isChecked()) {
        f->lblOverscanSuffix->setText(distance(f->sbOverscan));
    } else if (type == CutType_Image && f->cbOverscan_Image->isChecked()) {
        f->lblOverscanSuffix_Image->setText(distance(f->sbOverscan_Image));
    } else {
        f->lblOverscanSuffix->clear();
        f->lblOverscanSuffix_Image->clear();
    }
}

void CutSettingEdit::on_cbOverscan_clicked(bool checked)
{
    form->sbOverscan->setEnabled(checked);
    updateOverscanLabel();
}

void CutSettingEdit::on_cbOverscan_Image_clicked(bool checked)
{
    form->sbOverscan_Image->setEnabled(checked);
    updateOverscanLabel();
}

void CutSettingEdit::on_sbOverscan_valueChanged(double)
{
    updateOverscanLabel();
}

void CutSettingEdit::on_sbOverscan_Image_valueChanged(double)
{
    updateOverscanLabel();
}

void CutSettingEdit::on_sbSpeed_valueChanged(double)
{
    updateOverscanLabel();
}

// --- showing -------------------------------------------------------------

void CutSettingEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    resizeOnShow(*this);
}

void CutSettingEditGalvo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    resizeOnShow(*this);
}

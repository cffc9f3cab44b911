// The convert-to-bitmap dialog: the resolution limits, the preview render
// and the notice shown when a render cannot be allocated.

#include "ui/dialogs/shapes/convertbitmapdialog.h"

#include "job/preview/shapebitmaprenderer.h"
#include "model/shapes/selection.h"
#include "platform/memorystatus.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Lets the user choose a drawing mode and resolution for turning shapes into a bitmap, writing
// each choice straight into the caller's renderer. setup has to run first: it stores the renderer
// and shapes, derives the highest resolution from their bounds and draws the first preview. Slider
// and spin box changes go through setDpi and restart one single-shot timer, while the mode buttons
// render at once. renderPreview checks the memory a full conversion needs, then draws a reduced
// copy, and the outcome decides whether OK is enabled.
constexpr int kLeastPreviewSide = 1024;

// One hook shared by every instance, returned by reference so that setRenderFunction can assign
// through it. It starts empty, which renderPreview takes as the built-in renderer.
ConvertToBitmapDialog::RenderFunction &renderFunction()
{
    static ConvertToBitmapDialog::RenderFunction render;
    return render;
}

// Draws both lines centred across, with baselines 1.2 line heights above and below the middle: a
// line height of 70 puts them at about 428 and 596.
QPixmap failureNotice()
{
    QPixmap notice(1024, 1024);
    notice.fill(Qt::white);
    QPainter painter(&notice);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(48);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    const float lineHeight = float(metrics.height());
    const QString first = ConvertToBitmapDialog::tr("Unable to render at this size.");
    const QString second = ConvertToBitmapDialog::tr("Please decrease DPI.");
    painter.drawText((1024 - metrics.horizontalAdvance(first)) / 2, int(512.0f - 1.2f * lineHeight), first);
    painter.drawText((1024 - metrics.horizontalAdvance(second)) / 2, int(512.0f + 1.2f * lineHeight), second);
    return notice;
}

} // namespace

ConvertToBitmapDialog::ConvertToBitmapDialog(QWidget *parent) : QDialog(parent)
{
    buildForm();
    // This replaces the whole flag set, so the single flag below has to be changed after it.
    setWindowFlags(Qt::Window);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_renderTimer = new QTimer(this);
    m_renderTimer->setSingleShot(true);
    m_renderTimer->setInterval(kRenderDelayMs);
    connect(m_renderTimer, &QTimer::timeout, this, &ConvertToBitmapDialog::renderPreview);
    // Pairs the on_..._... slots with child widgets by object name, so buildForm must have created
    // and named them already. Renaming a widget silently cuts its connection.
    QMetaObject::connectSlotsByName(this);
}

int ConvertToBitmapDialog::previewSide() const
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return kLeastPreviewSide;
    // The screen reports its size in logical pixels; the ratio turns it into device pixels, so
    // 1920 x 1080 at ratio 2 counts as 3840 wide.
    const QSize size = s->size() * s->devicePixelRatio();
    return std::max({kLeastPreviewSide, size.width(), size.height()});
}

void ConvertToBitmapDialog::buildForm()
{
    setObjectName(QStringLiteral("ConvertToBitmapDialog"));
    setWindowTitle(tr("Convert to Bitmap"));
    resize(828, 881);
    auto *outer = new QVBoxLayout(this);
    graphicsView = new QGraphicsView(this);
    graphicsView->setObjectName(QStringLiteral("graphicsView"));
    outer->addWidget(graphicsView, 1);

    auto *group = new QGroupBox(tr("Render Type"), this);
    auto *modes = new QHBoxLayout(group);
    rbRender_NoFill = new QRadioButton(tr("Outlines"), group);
    rbRender_NoFill->setObjectName(QStringLiteral("rbRender_NoFill"));
    rbRender_NoFill->setToolTip(tr("Only render shape outlines"));
    rbRender_FillAll = new QRadioButton(tr("Fill All"), group);
    rbRender_FillAll->setObjectName(QStringLiteral("rbRender_FillAll"));
    rbRender_FillAll->setToolTip(tr("Fill all shapes completely"));
    rbRender_FillAll->setChecked(true);
    rbRender_UseCuts = new QRadioButton(tr("Use Cut Settings"), group);
    rbRender_UseCuts->setObjectName(QStringLiteral("rbRender_UseCuts"));
    rbRender_UseCuts->setToolTip(tr("Use current cut settings to render either filled or as outline"));
    modes->addWidget(rbRender_NoFill);
    modes->addWidget(rbRender_FillAll);
    modes->addWidget(rbRender_UseCuts);
    outer->addWidget(group);

    auto *resolution = new QHBoxLayout;
    outer->addLayout(resolution);
    sbDPI = new QSpinBox(this);
    sbDPI->setObjectName(QStringLiteral("sbDPI"));
    sbDPI->setButtonSymbols(QAbstractSpinBox::NoButtons);
    sbDPI->setMaximumWidth(60);
    lblDPI = new QLabel(tr("DPI"), this);
    lblDPI->setObjectName(QStringLiteral("lblDPI"));
    lblDPI_Min = new QLabel(tr("Min"), this);
    lblDPI_Min->setObjectName(QStringLiteral("lblDPI_Min"));
    sliderDPI = new QSlider(Qt::Horizontal, this);
    sliderDPI->setObjectName(QStringLiteral("sliderDPI"));
    lblDPI_Max = new QLabel(tr("Max"), this);
    lblDPI_Max->setObjectName(QStringLiteral("lblDPI_Max"));
    resolution->addWidget(sbDPI);
    resolution->addWidget(lblDPI);
    resolution->addWidget(lblDPI_Min);
    resolution->addWidget(sliderDPI, 1);
    resolution->addWidget(lblDPI_Max);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(buttonBox);
    // The member is virtual, so the signal reaches this class's accept and its checks, not the
    // base version.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ConvertToBitmapDialog::setRenderFunction(RenderFunction render)
{
    renderFunction() = std::move(render);
}

// Pixels are w / 25.4 * dpi times h / 25.4 * dpi, solved here for dpi. For 1000 x 1000 mm,
// sqrt(2^30 / 1000000) * 25.4 is 832.3, cut to 832 and then to 830.
int ConvertToBitmapDialog::areaDpiCap(float w, float h)
{
    const float area = w * h;
    if (!(area > 0.0f))
        return kMaximumDpi;
    const float d = std::trunc(std::sqrt(1073741824.0f / area) * 25.4f);
    // The bound is tested before the cast, because a tiny area gives a value that does not fit an
    // int.
    return d < 1.0e9f ? int(d) / 10 * 10 : 1000000000;
}

// For a longest side of 500 mm, 32768 / 500 * 25.4 is 1664.6, so the cap is 1664.
int ConvertToBitmapDialog::sideDpiCap(float w, float h)
{
    // A side of zero length sets no limit; then the other side decides.
    const float longest = std::max(w, h);
    if (!(longest > 0.0f))
        return kMaximumDpi;
    const float d = std::trunc(32768.0f / longest * 25.4f);
    return d < 1.0e9f ? int(d) : 1000000000;
}

// The renderer pointer is kept and written to by later edits, so it must outlive the dialog's use
// of it. Without a renderer, Fill All is selected and no preview is drawn.
void ConvertToBitmapDialog::setup(ShapeBitmapRenderer *renderer, const QList<Shape *> &shapes)
{
    m_shapes = shapes;
    m_renderOptions = renderer;
    const int mode = renderer ? renderer->drawMode : 1;
    // setChecked does not emit clicked, so choosing the button here starts no render before the
    // scene exists.
    if (mode == 2)
        rbRender_UseCuts->setChecked(true);
    else if (mode == 0)
        rbRender_NoFill->setChecked(true);
    else
        rbRender_FillAll->setChecked(true);

    if (!m_scene) {
        m_scene = new QGraphicsScene(this);
        m_pixmapItem = m_scene->addPixmap(QPixmap());
        graphicsView->setScene(m_scene);
    }

    const Rect2 box = boundsOfShapes(shapes);
    const int maximum =
        std::min({areaDpiCap(box.width, box.height), kMaximumDpi, sideDpiCap(box.width, box.height)});
    {
        // m_renderOptions is already set, so an unblocked valueChanged from the raised minimum
        // would run setDpi and overwrite the caller's dpi before it is read below.
        const QSignalBlocker slider(sliderDPI);
        const QSignalBlocker spin(sbDPI);
        sliderDPI->setMinimum(kMinimumDpi);
        sbDPI->setMinimum(kMinimumDpi);
    }
    lblDPI_Min->setText(QString::number(kMinimumDpi));
    // The maximum comes before the value, since both widgets clamp a value to their current range.
    setMaxDpi(maximum);
    setDpi(std::min(maximum, renderer ? renderer->dpi : maximum));
    renderPreview();
}

// Stores the value, then mirrors it into both widgets with signals blocked; otherwise each widget
// would set off the other's slot and another round.
void ConvertToBitmapDialog::setDpi(int dpi)
{
    if (m_renderOptions)
        m_renderOptions->dpi = dpi;
    const QSignalBlocker slider(sliderDPI);
    const QSignalBlocker spin(sbDPI);
    sliderDPI->setValue(dpi);
    sbDPI->setValue(dpi);
}

// A lower maximum can clamp the widgets without the renderer hearing of it, so callers either set
// the resolution next or pass the one in use.
void ConvertToBitmapDialog::setMaxDpi(int dpi)
{
    const QSignalBlocker slider(sliderDPI);
    const QSignalBlocker spin(sbDPI);
    sliderDPI->setMaximum(dpi);
    sbDPI->setMaximum(dpi);
    lblDPI_Max->setText(QString::number(dpi));
}

void ConvertToBitmapDialog::on_sliderDPI_valueChanged(int value)
{
    setDpi(value);
    scheduleRender();
}

void ConvertToBitmapDialog::on_sbDPI_valueChanged(int value)
{
    setDpi(value);
    scheduleRender();
}

void ConvertToBitmapDialog::scheduleRender()
{
    // Starting a running timer begins its interval again, which pushes the render past the latest
    // change.
    m_renderTimer->start();
}

void ConvertToBitmapDialog::accept()
{
    if (m_renderTimer->isActive())
        renderPreview();
    // The render just above may have disabled OK after it was clicked; the dialog then stays open
    // with the notice showing.
    if (!buttonBox->button(QDialogButtonBox::Ok)->isEnabled())
        return;
    QDialog::accept();
}

void ConvertToBitmapDialog::on_rbRender_FillAll_clicked()
{
    renderModeChanged();
}

void ConvertToBitmapDialog::on_rbRender_NoFill_clicked()
{
    renderModeChanged();
}

void ConvertToBitmapDialog::on_rbRender_UseCuts_clicked()
{
    renderModeChanged();
}

// The numbers written are those setup reads back: 0 outlines, 1 fill all, 2 cut settings.
void ConvertToBitmapDialog::renderModeChanged()
{
    if (m_renderOptions) {
        if (rbRender_FillAll->isChecked())
            m_renderOptions->drawMode = 1;
        else if (rbRender_NoFill->isChecked())
            m_renderOptions->drawMode = 0;
        else if (rbRender_UseCuts->isChecked())
            m_renderOptions->drawMode = 2;
    }
    renderPreview();
}

void ConvertToBitmapDialog::renderPreview()
{
    // This render covers any change still waiting, so the pending one is dropped.
    m_renderTimer->stop();
    if (!m_renderOptions)
        return;
    // Whether the chosen resolution can be made is known from its size, so
    // the dialog says so before OK instead of the conversion running out.
    ShapeBitmapRenderer full = *m_renderOptions;
    // Sizing works on a copy, which leaves the caller's renderer with only its resolution and mode
    // changed.
    full.setupForBounds(boundsOfShapes(m_shapes));
    // A size no picture can have is left to the render, which refuses it.
    const int64_t needed = ShapeBitmapRenderer::bytesToConvert(full.pixelWidth, full.pixelHeight);
    const uint64_t usable = readUsableMemory();
    // The sign is tested before the cast, as a negative need would become a huge unsigned number.
    // A usable figure of zero skips the check.
    if (needed > 0 && usable > 0 && uint64_t(needed) > usable) {
        showFailure();
        return;
    }
    // The preview itself at screen size: the same drawing at a resolution
    // no finer than the screen shows.
    ShapeBitmapRenderer preview = *m_renderOptions;
    const float longest = std::max(full.pixelWidth, full.pixelHeight);
    const float side = float(previewSide());
    // At 1000 DPI, a full picture 7680 pixels long and a side of 1920 give a preview at 250 DPI.
    // The result never drops below 1.
    if (longest > side)
        preview.dpi = std::max(1, int(std::floor(float(m_renderOptions->dpi) * side / longest)));
    QImage image;
    // Anything thrown becomes a null image, so a failed allocation and a refused size end in the
    // same notice.
    try {
        const RenderFunction &render = renderFunction();
        image = render ? render(preview, m_shapes) : renderShapesToBitmap(preview, m_shapes);
    } catch (...) {
        qDebug() << "ConvertToBitmap: RenderBitmap threw an exception";
        image = QImage();
    }
    if (image.isNull()) {
        showFailure();
        return;
    }
    try {
        m_preview = QPixmap::fromImage(image);
        // Undoes the disabling left by an earlier failed render.
        buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
        fitPreview();
    } catch (...) {
        qDebug() << "ConvertToBitmap: PixmapFromImage or Resize threw an exception";
    }
}

// Needs m_renderOptions, which renderPreview has checked by then. The limit becomes the failed
// resolution itself, so the widgets keep showing the current value.
void ConvertToBitmapDialog::showFailure()
{
    try {
        // Too big to make: no higher resolution is offered from now on.
        setMaxDpi(m_renderOptions->dpi);
        buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
        m_preview = failureNotice();
        fitPreview();
    } catch (...) {
        qDebug() << "ConvertToBitmap: PixmapFromImage or Resize threw an exception";
    }
}

void ConvertToBitmapDialog::fitPreview()
{
    if (!m_pixmapItem || m_preview.isNull())
        return;
    const int w = int(graphicsView->width() * 0.98);
    const int h = int(graphicsView->height() * 0.98);
    if (w <= 0 || h <= 0)
        return;
    // Scaling starts from m_preview each time, not from the picture on show, so repeated resizing
    // does not add up blur.
    m_pixmapItem->setPixmap(m_preview.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Set explicitly because a scene's automatic rectangle grows but does not shrink with its
    // items.
    m_scene->setSceneRect(m_pixmapItem->boundingRect());
}

void ConvertToBitmapDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitPreview();
}

// setup may have fitted the picture before the layout gave the view its size, so it is fitted
// again here.
void ConvertToBitmapDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitPreview();
}

// The trace image dialog: its form, the threshold and cutoff kept in step,
// the trace after every change (off the window's thread, queued changes
// merged), the boundary and the hand-over on OK.

#include "ui/dialogs/shapes/traceimagedialog.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "model/document/appprefs.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/backgroundpreview.h"
#include "ui/help/core_docs.h"
#include "ui/widgets/previewwidget.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Draws the check box indicator as a two-colour switch. The hover and pressed states are listed
// with the plain ones so that each keeps the same picture under the mouse.
const char kSwitchSheet[] =
    "QCheckBox::indicator { width: 16px; height: 16px; }\n"
    "QCheckBox::indicator:checked, QCheckBox::indicator:checked:hover, QCheckBox::indicator:checked:pressed "
    "{ image: url(:/res/icons/switch-on-128-g.png); }\n"
    "QCheckBox::indicator:unchecked, QCheckBox::indicator:unchecked:hover, QCheckBox::indicator:unchecked:pressed "
    "{ image: url(:/res/icons/switch-off-128-r.png); }\n"
    "QCheckBox::indicator:checked:disabled { image: url(:/res/icons/switch-on-128-disabled.png); }\n"
    "QCheckBox::indicator:unchecked:disabled { image: url(:/res/icons/switch-off-128-disabled.png); }";

// Alpha out of 255 for the picture while Fade is on: 96 leaves it at about 38 percent, so the
// traced lines stand out.
constexpr int kFadedAlpha = 96;

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter;

QLabel *label(QWidget *parent, const char *name, const QString &text, const QString &tip = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(kRight);
    if (!tip.isEmpty())
        l->setToolTip(tip);
    return l;
}

QSpinBox *intBox(QWidget *parent, const char *name, int max, int value)
{
    auto *box = new QSpinBox(parent);
    // The object name is more than a tag: connectSlotsByName finds the slot on_<name>_<signal> by
    // it, so a renamed box loses its slot without a compile error.
    box->setObjectName(QLatin1String(name));
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The range goes before the value: a new spin box ends at 99, so setting 128 first would leave
    // 99.
    box->setRange(0, max);
    box->setSingleStep(1);
    box->setValue(value);
    return box;
}

QSlider *slider(QWidget *parent, const char *name, int value)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QLatin1String(name));
    // As with the spin boxes, the range comes first, because a new slider also ends at 99.
    s->setRange(0, 255);
    s->setValue(value);
    return s;
}

QCheckBox *switchBox(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tip);
    box->setStyleSheet(QLatin1String(kSwitchSheet));
    return box;
}

QPushButton *checkButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    // Push buttons in a dialog are auto-default, so Enter could press this one in place of OK.
    button->setAutoDefault(false);
    return button;
}

// The spacer has no parent; the layout it is added to takes ownership.
QSpacerItem *expanding()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// What the canvas shows of the picture: its processed form when it has one.
QImage pictureOf(BitmapShape &bitmap)
{
    // With neither form of the picture a null image is returned, whose width and height are 0;
    // accept and showTraced test for that size.
    QImage picture = bitmap.processedImage();
    if (picture.isNull() && bitmap.sourceImage)
        picture = *bitmap.sourceImage;
    return picture;
}

// The copy of a picture of more than limit pixels that the preview traces:
// about limit pixels, the same shape.
QImage reducedCopy(const QImage &picture, qint64 limit)
{
    // Multiplied in 64 bits, since 50000 x 50000 is 2.5 billion and would overflow an int.
    const qint64 pixels = qint64(picture.width()) * qint64(picture.height());
    // A picture within the limit comes back at its own size. The trace job compares sizes to learn
    // that nothing was reduced.
    if (picture.isNull() || limit <= 0 || pixels <= limit)
        return picture;
    // The root is taken because the factor applies to both sides. 8000 x 6000 is 48 million
    // pixels; with a limit of 4 million s is about 0.2887, which gives 2309 x 1732, or 3,999,188
    // pixels.
    const double s = std::sqrt(double(limit) / double(pixels));
    // At least one pixel is kept: the short side of a very long strip could round to 0 and give a
    // null image.
    const int w = std::max(1, int(std::lround(picture.width() * s)));
    const int h = std::max(1, int(std::lround(picture.height() * s)));
    // The aspect ratio is already in w and h, so the scaling is told to meet exactly these sizes.
    return picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A path traced on the reduced copy, back in the picture's pixels.
void scalePath(Shape *shape, float sx, float sy)
{
    // A null pointer or a shape of another kind fails the cast and is left as it is.
    auto *path = dynamic_cast<PathShape *>(shape);
    if (!path)
        return;
    for (qsizetype i = 0; i < path->verts.size(); ++i) {
        // All three coordinate pairs of a vertex are scaled together; scaling the first alone
        // would bend the outline out of shape.
        Vert &v = path->verts[i];
        v.x *= sx;
        v.y *= sy;
        v.c0x *= sx;
        v.c0y *= sy;
        v.c1x *= sx;
        v.c1y *= sy;
    }
    // The vertices were written directly, so the path is told once, after the last of them.
    path->invalidate();
}

// Potrace calls this from inside the running trace, off the window's thread. It touches no widget
// and only stores a number in the control block of that trace, which arrives through the untyped
// data pointer.
void reportProgress(double fraction, void *data)
{
    auto *control = static_cast<BackgroundPreview::Control *>(data);
    // The fraction is clamped first, so the stored step stays between 0 and kProgressSteps; 0.5
    // gives half of them.
    control->progress = int(std::clamp(fraction, 0.0, 1.0) * BackgroundPreview::kProgressSteps);
}

} // namespace

// The values a trace is made from.
struct TraceImageDialog::Settings
{
    // The defaults equal the starting values of the form. currentSettings writes over all of them
    // except the crop, which it fills only when a boundary is set.
    bool sketch = false;
    bool transparency = false;
    int threshold = 128;
    int cutoff = 0;
    int ignoreSize = 2;
    float optimize = 0.2f;
    float smoothness = 1.0f;
    bool useCrop = false;
    Rect2 crop;
    // Decides whether a finished trace still matches the form. The crop counts only when it is in
    // use: two settings without a boundary are equal even if their rectangles differ.
    bool operator==(const Settings &o) const
    {
        return sketch == o.sketch && transparency == o.transparency && threshold == o.threshold
               && cutoff == o.cutoff && ignoreSize == o.ignoreSize && optimize == o.optimize
               && smoothness == o.smoothness && useCrop == o.useCrop
               && (!useCrop
                   || (crop.x == o.crop.x && crop.y == o.crop.y && crop.width == o.crop.width
                       && crop.height == o.crop.height));
    }
};

// A finished trace: its paths in the picture's pixels, owned until taken.
struct TraceImageDialog::Traced
{
    Settings settings;
    // Also true for a preview trace when the picture was small enough not to be reduced, so OK can
    // use that result as it stands.
    bool whole = false;
    bool ok = false;
    // The copy the job used or made. It travels back with the result so that the dialog can keep
    // it for later traces.
    std::shared_ptr<const QImage> reduced;
    // Held by unique_ptr so that a result nobody shows frees its paths when it is dropped.
    std::vector<std::unique_ptr<Shape>> paths;
};

// The form is built before anything else here, since the rest works on its widgets. The syncing
// flag starts true and is cleared near the end, so a change of threshold or cutoff during
// construction queues nothing. Without a bitmap the queued trace still fires, but DoTrace returns
// at once.
TraceImageDialog::TraceImageDialog(QWidget *parent, BitmapShape *bitmap) : QDialog(parent), sourceImage(bitmap)
{
    buildForm();
    if (const AppPrefs *prefs = appState().prefs)
        cbDeleteImageAfterTrace->setChecked(prefs->deleteAfterTrace);
    pwPreview->dragEnabled = true;
    pwPreview->setShowTraversals(false);
    pwPreview->setShadeByPower(false);
    pwPreview->lineColor = QColor(255, 0, 255, 255);
    // The preview is given the address of the list, not a copy, so the list must live as long as
    // the preview reads it.
    pwPreview->setShapes(&previewShapes, true);
    connect(pwPreview, &PreviewWidget::dragRectChanged, this, &TraceImageDialog::pw_dragRectChanged);
    m_queued = new QTimer(this);
    m_queued->setSingleShot(true);
    // An interval of 0 fires when control is back in the event loop, after the events already
    // waiting there, which is what lets several changes merge.
    m_queued->setInterval(0);
    connect(m_queued, &QTimer::timeout, this, &TraceImageDialog::DoTrace);
    syncing = false;
    // Runs once exec starts the dialog's loop.
    queueTrace();
}

TraceImageDialog::~TraceImageDialog()
{
    // A trace still running ends alone; its paths are freed unseen.
    m_work->cancel();
    // The preview reads the list and its shapes until it goes.
    delete pwPreview;
    pwPreview = nullptr;
    // This list owns nothing, so clearing it frees no shape. The paths are freed through the
    // tracer and the picture copy by the delete below. Paths handed over on OK have left the
    // tracer's list by then and survive.
    previewShapes.clear();
    tracer.clearResults();
    delete previewImage;
}

void TraceImageDialog::buildForm()
{
    setObjectName(QStringLiteral("TraceImageDialog"));
    setWindowTitle(tr("Trace Image"));
    resize(1012, 632);

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(1);
    verticalLayout->setContentsMargins(4, 4, 4, 4);

    pwPreview = new PreviewWidget(this);
    pwPreview->setObjectName(QStringLiteral("pwPreview"));
    verticalLayout->addWidget(pwPreview, 1);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    verticalLayout->addWidget(line);

    // The two band rows: spacer, label, box, slider, switch, spacer.
    auto bandRow = [&](const char *name, QLabel *lbl, QSpinBox *box, QSlider *s, QCheckBox *sw) {
        auto *row = new QHBoxLayout;
        row->setObjectName(QLatin1String(name));
        row->setContentsMargins(4, 0, 4, -1);
        row->addItem(expanding());
        row->addWidget(lbl);
        row->addWidget(box);
        row->addWidget(s);
        row->addWidget(sw);
        row->addItem(expanding());
        // One factor for each item, in the order added. The number box gets 0 and stays at its
        // fixed width, while the slider gets the largest share.
        const int stretch[] = {2, 1, 0, 3, 2, 1};
        for (int i = 0; i < 6; ++i)
            row->setStretch(i, stretch[i]);
        verticalLayout->addLayout(row);
    };
    lblCutoff = label(this, "lblCutoff", tr("Cutoff"), tr("Lowest brightness to include in the traced output"));
    sbCutoff = intBox(this, "sbCutoff", 255, 0);
    hsCutoff = slider(this, "hsCutoff", 0);
    cbTraceTransparency =
        switchBox(this, "cbTraceTransparency", tr("Trace Transparency"),
                  tr("If this image has a transparency channel, trace that instead of the brightness"));
    bandRow("horizontalLayout_4", lblCutoff, sbCutoff, hsCutoff, cbTraceTransparency);

    lblThreshold =
        label(this, "lblThreshold", tr("Threshold"), tr("Highest brightness to include in the traced output"));
    sbThreshold = intBox(this, "sbThreshold", 255, 128);
    hsThreshold = slider(this, "hsThreshold", 128);
    cbSketchTrace = switchBox(this, "cbSketchTrace", tr("Sketch Trace"),
                              tr("A smarter method for sketches, line drawings, or handwriting, especially those "
                                 "with uneven lighting"));
    bandRow("horizontalLayout_2", lblThreshold, sbThreshold, hsThreshold, cbSketchTrace);

    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(4, -1, 4, -1);
    sbTurdSize = intBox(this, "sbTurdSize", 100000, 2);
    sbCornerSmooth = new QDoubleSpinBox(this);
    sbCornerSmooth->setObjectName(QStringLiteral("sbCornerSmooth"));
    sbCornerSmooth->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The decimals are set before the range: with the default of two, the upper limit 1.334 would
    // be rounded to 1.33.
    sbCornerSmooth->setDecimals(3);
    sbCornerSmooth->setRange(0.0, 1.334);
    sbCornerSmooth->setSingleStep(0.025);
    sbCornerSmooth->setValue(1.0);
    sbCurveOpt = new QDoubleSpinBox(this);
    sbCurveOpt->setObjectName(QStringLiteral("sbCurveOpt"));
    sbCurveOpt->setDecimals(1);
    sbCurveOpt->setRange(0.0, 99.0);
    sbCurveOpt->setSingleStep(0.2);
    sbCurveOpt->setValue(0.2);
    pbFade = checkButton(this, "pbFade", tr("Fade Image"));
    pbShowPoints = checkButton(this, "pbShowPoints", tr("Show Points"));
    pbClearBoundary = checkButton(this, "pbClearBoundary", tr("Clear Boundary"));
    cbDeleteImageAfterTrace = switchBox(this, "cbDeleteImageAfterTrace", tr("Delete Image After Trace"),
                                        tr("Delete source image from project after trace completes"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));

    horizontalLayout->addWidget(label(this, "lblIgnoreSize", tr("Ignore Less Than")));
    horizontalLayout->addWidget(sbTurdSize);
    horizontalLayout->addWidget(label(this, "lblCorners", tr("Smoothness")));
    horizontalLayout->addWidget(sbCornerSmooth);
    horizontalLayout->addWidget(label(this, "lblCurveOpt", tr("Optimize")));
    horizontalLayout->addWidget(sbCurveOpt);
    horizontalLayout->addItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    horizontalLayout->addWidget(pbFade);
    horizontalLayout->addWidget(pbShowPoints);
    horizontalLayout->addWidget(pbClearBoundary);
    horizontalLayout->addItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    horizontalLayout->addWidget(cbDeleteImageAfterTrace);
    horizontalLayout->addWidget(buttonBox);
    // These are positions in the order the items were added: 0 to 3 are the first two labels with
    // their boxes, 7 is the Fade button and 12, below, the button box. An item inserted among them
    // shifts the numbers.
    for (int i : {0, 1, 2, 3, 7})
        horizontalLayout->setStretch(i, 1);
    horizontalLayout->setStretch(12, 3);
    verticalLayout->addLayout(horizontalLayout);

    m_work = new BackgroundPreview(this, tr("Tracing..."));
    verticalLayout->addWidget(m_work->row());
    // Cancel on the progress row ends the waiting for OK and gives the form back; the dialog stays
    // open.
    connect(m_work, &BackgroundPreview::cancelledByUser, this, [this] { setWaiting(false); });

    setTabOrder(sbTurdSize, sbCornerSmooth);
    setTabOrder(sbCornerSmooth, sbCurveOpt);
    setTabOrder(sbCurveOpt, pbFade);
    setTabOrder(pbFade, sbCutoff);
    setTabOrder(sbCutoff, hsCutoff);
    setTabOrder(hsCutoff, sbThreshold);
    setTabOrder(sbThreshold, hsThreshold);
    setTabOrder(hsThreshold, cbTraceTransparency);
    setTabOrder(cbTraceTransparency, cbSketchTrace);
    setTabOrder(cbSketchTrace, pbShowPoints);
    setTabOrder(pbShowPoints, pbClearBoundary);
    setTabOrder(pbClearBoundary, cbDeleteImageAfterTrace);

    // accept is virtual, so this connection runs the override of this class, which may trace again
    // before it closes.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Must come after all widgets exist and have their names. It also matches the dialog itself,
    // which is how its accepted signal reaches on_TraceImageDialog_accepted. The initial values
    // set above therefore ran no slot.
    QMetaObject::connectSlotsByName(this);
}

void TraceImageDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        if (Core_Docs *docs = coreDocs())
            docs->openTopic(QStringLiteral("Trace"));
        // F1 ends here even when there is no help to open; the other keys, such as Enter and
        // Escape, go on to QDialog.
        return;
    }
    QDialog::keyPressEvent(event);
}

void TraceImageDialog::queueTrace()
{
    // Merged: changes queued together trace once, with the last values.
    m_queued->start();
}

int TraceImageDialog::traces() const
{
    return m_work->started();
}

bool TraceImageDialog::tracePending() const
{
    // Both are asked because a change waits in the timer first and counts as work only once the
    // timer has fired.
    return m_queued->isActive() || m_work->busy();
}

// Keeps two rules: the box and the slider show the same value, and the cutoff is never above the
// threshold. With a cutoff of 60, lowering the threshold to 40 pulls the cutoff down to 40 as
// well.
void TraceImageDialog::thresholdChanged(int v, bool fromSlider)
{
    if (syncing)
        return;
    // setValue emits valueChanged before it returns, which leads back into this method or
    // cutoffChanged. The flag makes those inner calls return at once, so one user change queues
    // one trace.
    syncing = true;
    if (fromSlider)
        sbThreshold->setValue(v);
    else
        hsThreshold->setValue(v);
    if (sbCutoff->value() > v) {
        sbCutoff->setValue(v);
        hsCutoff->setValue(v);
    }
    syncing = false;
    queueTrace();
}

// The mirror of thresholdChanged: with a threshold of 128, raising the cutoff to 200 lifts the
// threshold to 200 too.
void TraceImageDialog::cutoffChanged(int v, bool fromSlider)
{
    if (syncing)
        return;
    syncing = true;
    if (fromSlider)
        sbCutoff->setValue(v);
    else
        hsCutoff->setValue(v);
    if (sbThreshold->value() < v) {
        sbThreshold->setValue(v);
        hsThreshold->setValue(v);
    }
    syncing = false;
    queueTrace();
}

void TraceImageDialog::on_sbThreshold_valueChanged(int v)
{
    thresholdChanged(v, false);
}

void TraceImageDialog::on_sbCutoff_valueChanged(int v)
{
    cutoffChanged(v, false);
}

void TraceImageDialog::on_sbTurdSize_valueChanged(int)
{
    queueTrace();
}

void TraceImageDialog::on_sbCornerSmooth_valueChanged(double)
{
    queueTrace();
}

void TraceImageDialog::on_sbCurveOpt_valueChanged(double)
{
    queueTrace();
}

void TraceImageDialog::on_pbFade_clicked(bool checked)
{
    // Only the painting changes, so the preview is redrawn and no trace is queued. The same holds
    // for the points switch below.
    pwPreview->imageAlpha = checked ? kFadedAlpha : 255;
    pwPreview->restartDrawing();
}

void TraceImageDialog::on_pbShowPoints_clicked(bool checked)
{
    pwPreview->showPoints = checked;
    pwPreview->restartDrawing();
}

// Runs on the accepted signal that QDialog::accept emits, so the tracer's results are by then the
// ones to hand over. It moves them to tracedShapes, which the opener owns from here on.
void TraceImageDialog::on_TraceImageDialog_accepted()
{
    // The preview lets go of the paths first, since the opener may change or free them once they
    // are handed over.
    previewShapes.clear();
    pwPreview->setShapes(&previewShapes, false);
    for (Shape *&path : tracer.results) {
        if (!path)
            continue;
        tracedShapes.append(path);
        // The old slot is nulled so that the tracer no longer refers to a path it has given away.
        path = nullptr;
    }
    tracer.results.clear();
    // Only the choice is recorded here; removing the image is left to the opener. The preference
    // makes the next dialog start with the same choice.
    deleteSourceImage = cbDeleteImageAfterTrace->isChecked();
    if (AppPrefs *prefs = appState().prefs)
        prefs->deleteAfterTrace = deleteSourceImage;
}

void TraceImageDialog::on_pbClearBoundary_clicked()
{
    // The preview's flag is a plain field and its change sends no signal, so the dialog's own flag
    // is cleared here as well. boundaryRect keeps its old value, which nothing reads while the
    // flag is false.
    boundaryActive = false;
    pwPreview->hasDragRect = false;
    pwPreview->update();
    queueTrace();
}

void TraceImageDialog::pw_dragRectChanged()
{
    boundaryActive = pwPreview->hasDragRect;
    // No conversion is needed: one scene unit of the preview is one pixel of the picture.
    if (boundaryActive)
        boundaryRect = pwPreview->dragRect;
    queueTrace();
}

void TraceImageDialog::on_hsThreshold_valueChanged(int v)
{
    thresholdChanged(v, true);
}

void TraceImageDialog::on_hsCutoff_valueChanged(int v)
{
    cutoffChanged(v, true);
}

void TraceImageDialog::on_cbSketchTrace_stateChanged(int state)
{
    // State 0 is Qt::Unchecked. A sketch trace leaves the cutoff unused, so its row is greyed, but
    // its value is kept for when the switch goes off again.
    const bool bandUsed = state == 0;
    lblCutoff->setEnabled(bandUsed);
    sbCutoff->setEnabled(bandUsed);
    hsCutoff->setEnabled(bandUsed);
    queueTrace();
}

void TraceImageDialog::on_cbTraceTransparency_stateChanged(int)
{
    queueTrace();
}

TraceImageDialog::Settings TraceImageDialog::currentSettings() const
{
    Settings c;
    c.sketch = cbSketchTrace->isChecked();
    c.transparency = cbTraceTransparency->isChecked();
    c.threshold = sbThreshold->value();
    c.cutoff = sbCutoff->value();
    c.ignoreSize = sbTurdSize->value();
    // The doubles of the boxes are narrowed to float the same way at each reading, so an untouched
    // form compares equal to the settings of an earlier trace.
    c.optimize = float(sbCurveOpt->value());
    c.smoothness = float(sbCornerSmooth->value());
    c.useCrop = boundaryActive;
    if (boundaryActive)
        c.crop = boundaryRect;
    return c;
}

void TraceImageDialog::DoTrace()
{
    // A direct call also uses up the queued one, so the same change is not traced twice.
    m_queued->stop();
    if (!sourceImage)
        return;
    requestTrace(false);
}

// Takes the form's values, stores them in the dialog's tracer and starts a job on copies of them.
// With whole set the job traces the full picture, otherwise the reduced copy. The result comes
// back through showTraced. sourceImage must not be null.
void TraceImageDialog::requestTrace(bool whole)
{
    const Settings settings = currentSettings();
    // The layer is looked up only until the first result has been shown, which clears imageDirty;
    // later traces keep that layer.
    if (imageDirty)
        tracer.layer = defaultCutSettingForCurrentLayer(false);
    // The dialog's tracer holds the values of the trace and its result.
    tracer.sketchMode = settings.sketch;
    tracer.traceTransparency = settings.transparency;
    tracer.threshold = settings.threshold;
    tracer.lowThreshold = settings.cutoff;
    tracer.ignoreSize = settings.ignoreSize;
    tracer.optimize = settings.optimize;
    tracer.smoothness = settings.smoothness;
    tracer.useCrop = settings.useCrop;
    if (settings.useCrop)
        tracer.cropRect = settings.crop;

    // The trace works on copies: the picture (shared, never written), its
    // reduced copy and potrace's parameters as they are now.
    const QImage picture = pictureOf(*sourceImage);
    // Null until showTraced has stored a copy; until then each job makes its own.
    const std::shared_ptr<const QImage> reduced = m_reduced;
    const qint64 limit = previewPixels;
    // A dialog tracer without parameters is matched by a job tracer without them; the empty struct
    // below only fills the capture.
    const bool hasParams = tracer.params != nullptr;
    const potrace_param_t params = hasParams ? *tracer.params : potrace_param_t{};
    CutSetting *layer = tracer.layer;
    // The job uses captured values alone and no member of the dialog, which may be gone before the
    // job ends. Only the second function, which receives the result, works on the dialog.
    m_work->request<Traced>(
        [=](BackgroundPreview::Control &control) {
            auto traced = std::make_shared<Traced>();
            traced->settings = settings;
            traced->reduced = reduced;
            // The scaling is done inside the job, so that a large picture does not hold up the
            // window.
            if (!whole && !traced->reduced)
                traced->reduced = std::make_shared<const QImage>(reducedCopy(picture, limit));
            const QImage &traceOf = whole ? picture : *traced->reduced;
            // Equal sizes mean the copy was not reduced, so a preview of a small picture counts as
            // a trace of the whole.
            traced->whole = whole || traceOf.size() == picture.size();
            // Checked between the scaling and the trace, the two long steps. The result returned
            // here has no paths and ok is false.
            if (control.cancelled)
                return traced;
            // Factors from the traced pixels back to the picture's, taken for each axis because
            // rounding makes them differ a little: 8000 / 2309 is about 3.4647 and 6000 / 1732
            // about 3.4642. Equal sizes give exactly 1, and the paths are then not scaled.
            const float sx = traceOf.width() > 0 ? float(picture.width()) / float(traceOf.width()) : 1.0f;
            const float sy = traceOf.height() > 0 ? float(picture.height()) / float(traceOf.height()) : 1.0f;
            BitmapTracer t;
            if (hasParams) {
                *t.params = params;
                // Set after the copy above, which overwrites the whole struct, progress fields
                // included. Each job reports to its own control block.
                t.params->progress.callback = &reportProgress;
                t.params->progress.data = &control;
            } else {
                potrace_param_free(t.params);
                t.params = nullptr;
            }
            t.layer = layer;
            t.traceTransparency = settings.transparency;
            t.setImage(traceOf);
            t.sketchMode = settings.sketch;
            t.threshold = settings.threshold;
            t.lowThreshold = settings.cutoff;
            t.ignoreSize = settings.ignoreSize;
            t.optimize = settings.optimize;
            t.smoothness = settings.smoothness;
            t.useCrop = settings.useCrop;
            // The boundary is in the picture's pixels, so it is divided by the same factors: an x
            // of 800 becomes about 231 on the reduced copy of a picture 8000 wide.
            if (settings.useCrop)
                t.cropRect = Rect2(settings.crop.x / sx, settings.crop.y / sy, settings.crop.width / sx,
                                   settings.crop.height / sy);
            traced->ok = t.trace();
            for (Shape *&path : t.results) {
                if (!path)
                    continue;
                if (sx != 1.0f || sy != 1.0f)
                    scalePath(path, sx, sy);
                // The exchange leaves null in the tracer's list, so each path has one owner, the
                // result.
                traced->paths.emplace_back(std::exchange(path, nullptr));
            }
            t.results.clear();
            return traced;
        },
        [this](std::shared_ptr<Traced> traced) { showTraced(std::move(traced)); });
}

// Receives each finished trace, or null when it failed outright. It takes over the paths, rebuilds
// the preview list and then decides whether an OK that is waiting can go through. After a null
// result the earlier paths stay on show.
void TraceImageDialog::showTraced(std::shared_ptr<Traced> traced)
{
    // Remembered now, because setWaiting(false) below clears the flag and the failure message
    // still depends on it.
    const bool waited = m_waitingForOk;
    if (!traced) {
        // Memory ran out or the engine failed: the result stays as it was.
        if (debugLogFlag)
            qDebug() << "Trace threw exception";
        setWaiting(false);
    } else {
        // Kept for the next preview traces; a whole trace started before any copy existed brings
        // none.
        if (traced->reduced)
            m_reduced = traced->reduced;
        if (!traced->ok && debugLogFlag)
            qDebug() << "Trace failed";
        // The paths shown are read by the preview until the list is rebuilt
        // below, before it paints again.
        tracer.clearResults();
        // The tracer owns the paths from here on; release keeps the unique_ptrs from freeing them.
        for (std::unique_ptr<Shape> &path : traced->paths)
            tracer.results.append(path.release());
        // The values this trace was made from, not those in the form now, which may have changed
        // while it ran.
        m_shownSettings = std::make_unique<Settings>(traced->settings);
        m_shownWhole = traced->whole;
        m_shownOk = traced->ok;
    }

    const QImage picture = pictureOf(*sourceImage);
    // Cloned once and reused for later results. The clone takes the mask removal and the new
    // transform, so the design's image stays unchanged.
    if (!previewImage)
        previewImage = sourceImage->clone();
    if (previewImage->maskShape)
        previewImage->clearMask();
    // One scene unit is one pixel of the picture, (0, 0) its top-left corner,
    // the units the tracer's paths come in.
    const float w = float(picture.width());
    const float h = float(picture.height());
    const float cloneW = 2.0f * previewImage->halfWidth;
    const float cloneH = 2.0f * previewImage->halfHeight;
    // Stretches the clone to one unit per pixel: a clone 100 units wide of a picture 400 pixels
    // wide gets 4. A clone without extent gets 1 and avoids a division by zero.
    const float sx = cloneW > 0.0f ? w / cloneW : 1.0f;
    const float sy = cloneH > 0.0f ? h / cloneH : 1.0f;
    // The shift is half the size rounded down: 401 x 300 pixels give 200 and 150.
    previewImage->setTransform(Matrix2(sx, 0.0f, 0.0f, sy, std::floor(w / 2.0f), std::floor(h / 2.0f)));

    previewShapes.clear();
    previewShapes.append(previewImage);
    for (Shape *path : std::as_const(tracer.results))
        if (path)
            previewShapes.append(path);
    // Only the first result passes true here; later ones pass false.
    pwPreview->setShapes(&previewShapes, imageDirty);
    imageDirty = false;

    // The trace OK waits for ended in nothing for a picture that has
    // pixels: the dialog stays, and says why, rather than handing over no
    // paths.
    const bool awaited = !traced || (m_shownWhole && *m_shownSettings == currentSettings() && !m_work->busy());
    // A reduced preview that ends while OK waits is not the awaited trace and raises no message. A
    // picture without pixels is no failure either and may close with no paths.
    if (waited && awaited && (!traced || !traced->ok) && w > 0.0f && h > 0.0f) {
        setWaiting(false);
        showAlertWarning(tr("Trace failed"),
                         tr("The picture of %1 x %2 pixels could not be traced at these settings: there is too "
                            "little memory for it.\nTry other settings, a crop or a smaller picture.")
                             .arg(picture.width())
                             .arg(picture.height()),
                         false, false, this);
        return;
    }
    // Closes only for a trace of the whole picture, made with the values the form shows and with
    // no other still running. Any other result just refreshes the preview and the waiting goes on.
    if (m_waitingForOk && traced && m_shownWhole && *m_shownSettings == currentSettings() && !m_work->busy()) {
        m_waitingForOk = false;
        QDialog::accept();
    }
}

// Locks the form while OK waits for its trace, so that the values cannot move away from those
// being traced, and unlocks it afterwards. Fade and Show Points stay usable because they affect
// only the painting.
void TraceImageDialog::setWaiting(bool waiting)
{
    m_waitingForOk = waiting;
    const bool bandUsed = !cbSketchTrace->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{sbThreshold, hsThreshold, cbSketchTrace, cbTraceTransparency,
                                                      sbTurdSize, sbCornerSmooth, sbCurveOpt, pbClearBoundary,
                                                      pwPreview, cbDeleteImageAfterTrace})
        w->setEnabled(!waiting);
    // The cutoff row comes back only when the sketch switch is off, the same rule as in
    // on_cbSketchTrace_stateChanged.
    for (QWidget *w : std::initializer_list<QWidget *>{lblCutoff, sbCutoff, hsCutoff})
        w->setEnabled(!waiting && bandUsed);
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!waiting);
}

void TraceImageDialog::accept()
{
    if (!sourceImage) {
        QDialog::accept();
        return;
    }
    // Read before the stop below, after which the timer would report itself idle and a change not
    // yet traced would be missed.
    const bool queued = m_queued->isActive();
    m_queued->stop();
    const QImage picture = pictureOf(*sourceImage);
    const bool empty = picture.width() <= 0 || picture.height() <= 0;
    // The result on show can be handed over at once only if nothing is queued or running, it
    // covers the whole picture and it matches the form. A failed trace is accepted only for a
    // picture without pixels.
    if (!queued && !m_work->busy() && m_shownSettings && m_shownWhole && *m_shownSettings == currentSettings()
        && (m_shownOk || empty)) {
        QDialog::accept();
        return;
    }
    // The whole picture with the values shown: traced now, unless the trace
    // already asked for is of it.
    const bool reduces = qint64(picture.width()) * qint64(picture.height()) > previewPixels;
    // For a picture of 1000 x 800 whose preview trace is still running, with nothing queued, that
    // trace already covers the whole and is simply waited for. A queued change means the running
    // trace has old values, and a picture over the limit is being traced reduced, so both need a
    // new one.
    if (queued || reduces || !m_work->busy())
        requestTrace(true);
    setWaiting(true);
}

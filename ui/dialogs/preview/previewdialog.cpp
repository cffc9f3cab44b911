// The job preview dialog.

#include "ui/dialogs/preview/previewdialog.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/preview/simulationwidget.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/theme/stylesheets.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDebug>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Gives the preferences held by the application state. The result can be null, so each caller in
// this file tests it before reading or storing a setting.
AppPrefs *prefs()
{
    return appState().prefs;
}

// Turns a colour into style sheet text with two hex digits per channel, so red 255, green 128,
// blue 0 gives "#ff8000". Alpha is dropped.
QString rgbText(const QColor &c)
{
    return QString::asprintf("#%02x%02x%02x", c.red(), c.green(), c.blue());
}

} // namespace

// Builds the form first, because everything after it touches the widgets, then copies the
// preferences into the boxes and the boxes into the simulation view, and hands over the plan last.
// By then the display options are in place for the first drawing.
PreviewDialog::PreviewDialog(QWidget *parent, CutPlan *plan, const Point2 &anchor) : QDialog(parent)
{
    buildForm();
    // The backlash flag is static in the simulation view, so it outlives a single dialog and the
    // box has to pick up its present state. The box is then hidden, yet updateLegend() still reads
    // it to decide whether the two backlash rows show.
    cbBacklash->setChecked(SimulationWidget::backlashDisplay);
    cbBacklash->hide();
    m_speedFactor = 1.0f;
    m_firstShow = true;
    m_playing = m_runFromHere = false;
    m_resume = {};
    m_action = None;
    if (const AppPrefs *p = prefs()) {
        cbShowTraversals->setChecked(p->previewShowTraversals);
        cbShadeByPower->setChecked(p->previewShadeByPower);
        cbInvert->setChecked(p->previewInverted);
    }
    // The slots of these boxes listen to clicked, which setChecked() does not emit. The view
    // therefore has to be given the three states by hand.
    widget->inverted = cbInvert->isChecked();
    widget->showTraversals = cbShowTraversals->isChecked();
    widget->shadeByPower = cbShadeByPower->isChecked();
    // Unlike the boxes, the slider reports changes made by code: setValue() runs
    // on_hsPlaySpeed_valueChanged(), which sets the factor and its label. A stored 0 equals the
    // slider's present value and emits nothing, so the factor of 1.0 set above stands.
    if (const AppPrefs *p = prefs())
        hsPlaySpeed->setValue(p->previewPlaySpeed);
    pbRunFromHere->setEnabled(false);
    updateLegend();
    // The timer runs for as long as the dialog lives. timerEvent() ignores its ticks while nothing
    // is playing, so play and pause switch a flag and never start or stop the timer.
    m_timerId = startTimer(kPlayTickMs, Qt::CoarseTimer);
    setPlan(plan, anchor);
}

PreviewDialog::~PreviewDialog() = default;

// Creates the widgets in code, with the object names that the automatic slot connection at the end
// relies on. Renaming an object without renaming its on_<name>_<signal> slot silently cuts that
// connection.
void PreviewDialog::buildForm()
{
    // The dialog's own name matters too: on_PreviewDialog_finished() is connected through it.
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Preview"));
    resize(744, 558);
    setSizeGripEnabled(true);

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(2, 2, 2, 2);
    verticalLayout->setSpacing(4);

    widget = new SimulationWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    // The legend is a child of the simulation view and is not in the outer layout, so it floats
    // over the drawing in the top left corner.
    gridLayoutWidget = new QWidget(widget);
    gridLayoutWidget->setObjectName(QStringLiteral("gridLayoutWidget"));
    gridLayoutWidget->setGeometry(0, 0, 211, 134);
    gridLegend = new QGridLayout(gridLayoutWidget);
    gridLegend->setObjectName(QStringLiteral("gridLegend"));
    gridLegend->setSizeConstraint(QLayout::SetMinimumSize);
    gridLegend->setColumnMinimumWidth(0, 30);
    gridLegend->setColumnMinimumWidth(1, 175);
    // Builds one legend row and stores both labels in the members passed by reference. The row
    // number shown in the marker is a placeholder until styleLegendMarker() replaces it with a
    // colour swatch. The row order must match the table in updateLegend().
    const auto legendRow = [&](int row, QLabel *&img, const char *imgName, QLabel *&text, const char *textName,
                               const QString &caption) {
        img = new QLabel(QString::number(row), gridLayoutWidget);
        img->setObjectName(QLatin1String(imgName));
        // The fixed size also sets the size of the swatch, since styleLegendMarker() makes its
        // pixmap as large as the label.
        img->setFixedSize(25, 25);
        text = new QLabel(caption, gridLayoutWidget);
        text->setObjectName(QLatin1String(textName));
        gridLegend->addWidget(img, row, 0);
        gridLegend->addWidget(text, row, 1);
        gridLegend->setRowMinimumHeight(row, 30);
    };
    legendRow(0, lblLegendCutImg, "lblLegendCutImg", lblLegendCutText, "lblLegendCutText", tr("Cut"));
    legendRow(1, lblLegendMoveImg, "lblLegendMoveImg", lblLegendMoveText, "lblLegendMoveText", tr("Move"));
    legendRow(2, lblLegendBacklashLowImg, "lblLegendBacklashLowImg", lblLegendBacklashLowText,
              "lblLegendBacklashLowText", tr("Move Backlash"));
    legendRow(3, lblLegendBacklashHighImg, "lblLegendBacklashHighImg", lblLegendBacklashHighText,
              "lblLegendBacklashHighText", tr("Cut Backlash"));
    verticalLayout->addWidget(widget, 1);

    hsProgress = new QSlider(Qt::Horizontal, this);
    hsProgress->setObjectName(QStringLiteral("hsProgress"));
    hsProgress->setToolTip(tr("Move this control to display the cut over time"));
    hsProgress->setRange(0, 0);
    verticalLayout->addWidget(hsProgress);

    lblCutStats = new QLabel(tr("Cut distance and time estimates"), this);
    lblCutStats->setObjectName(QStringLiteral("lblCutStats"));
    lblCutStats->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(lblCutStats);

    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setContentsMargins(4, 2, 4, 2);
    horizontalLayout_2->setSpacing(10);
    label_2 = new QLabel(tr("Playback Speed"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hsPlaySpeed = new QSlider(Qt::Horizontal, this);
    hsPlaySpeed->setObjectName(QStringLiteral("hsPlaySpeed"));
    // These bounds match the nine factors in speedFactor(): -3 picks the first, 0 picks 1.0 and 5
    // picks the last. Change them together.
    hsPlaySpeed->setRange(-3, 5);
    hsPlaySpeed->setPageStep(1);
    hsPlaySpeed->setValue(0);
    lblPlaySpeed = new QLabel(QStringLiteral("1.0x"), this);
    lblPlaySpeed->setObjectName(QStringLiteral("lblPlaySpeed"));
    cbShowTraversals = new QCheckBox(tr("Show traversal moves"), this);
    cbShowTraversals->setObjectName(QStringLiteral("cbShowTraversals"));
    cbShowTraversals->setToolTip(tr("Toggles the display of non-cutting rapid moves as pale red lines"));
    cbShowTraversals->setChecked(true);
    cbShadeByPower = new QCheckBox(tr("Shade according to power"), this);
    cbShadeByPower->setObjectName(QStringLiteral("cbShadeByPower"));
    cbShadeByPower->setToolTip(tr("Make cut lines darker or lighter according the power settings applied"));
    cbInvert = new QCheckBox(tr("Invert"), this);
    cbInvert->setObjectName(QStringLiteral("cbInvert"));
    cbInvert->setToolTip(tr("When enabled, draws the engraving as white lines on black,\nuseful for previewing "
                            "engraving on dark materials like slate or granite."));
    lblTime = new QLabel(QStringLiteral("0:00.0"), this);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    horizontalLayout_2->addWidget(label_2);
    horizontalLayout_2->addWidget(hsPlaySpeed);
    horizontalLayout_2->addWidget(lblPlaySpeed);
    horizontalLayout_2->addStretch();
    horizontalLayout_2->addWidget(cbShowTraversals);
    horizontalLayout_2->addSpacing(20);
    horizontalLayout_2->addWidget(cbShadeByPower);
    horizontalLayout_2->addSpacing(20);
    horizontalLayout_2->addWidget(cbInvert);
    horizontalLayout_2->addStretch();
    horizontalLayout_2->addWidget(lblTime, 1);
    verticalLayout->addLayout(horizontalLayout_2);

    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(4, 0, 4, 0);
    cbShowLegend = new QCheckBox(tr("Show Legend"), this);
    cbShowLegend->setObjectName(QStringLiteral("cbShowLegend"));
    cbShowLegend->setToolTip(tr("Show the preview color legend."));
    cbShowLegend->setChecked(true);
    cbBacklash = new QCheckBox(QStringLiteral("Backlash"), this);
    cbBacklash->setObjectName(QStringLiteral("cbBacklash"));
    pbRunFromHere = new QPushButton(tr("Start here"), this);
    pbRunFromHere->setObjectName(QStringLiteral("pbRunFromHere"));
    pbRunFromHere->setToolTip(tr("Start or save a job from the current point in the preview"));
    pbSaveImage = new QPushButton(tr("Save Image"), this);
    pbSaveImage->setObjectName(QStringLiteral("pbSaveImage"));
    pbSaveImage->setToolTip(
        tr("Save the current preview to a file\nHold Shift to save with a transparent background"));
    pbPlay = new QPushButton(tr("Play"), this);
    pbPlay->setObjectName(QStringLiteral("pbPlay"));
    pbPlay->setToolTip(tr("Run the simulation"));
    pbPlay->setCheckable(true);
    pbOk = new QPushButton(tr("Ok"), this);
    pbOk->setObjectName(QStringLiteral("pbOk"));
    horizontalLayout->addWidget(cbShowLegend);
    horizontalLayout->addStretch();
    horizontalLayout->addWidget(cbBacklash);
    horizontalLayout->addStretch(2);
    horizontalLayout->addWidget(pbRunFromHere);
    horizontalLayout->addWidget(pbSaveImage, 1);
    horizontalLayout->addWidget(pbPlay, 1);
    horizontalLayout->addWidget(pbOk, 1);
    verticalLayout->addLayout(horizontalLayout);

    // The three actions belong to the dialog and not to the menu, so they survive each popup menu
    // that on_pbRunFromHere_clicked() makes and drops.
    actionStartFromHere = new QAction(QIcon(QStringLiteral(":/res/icons/play-128.png")),
                                      tr("Start job on laser from here"), this);
    actionStartFromHere->setObjectName(QStringLiteral("actionStartFromHere"));
    actionSendFromHere = new QAction(QIcon(QStringLiteral(":/res/icons/arrow-up-6-128.png")),
                                     tr("Send job to laser from here"), this);
    actionSendFromHere->setObjectName(QStringLiteral("actionSendFromHere"));
    actionSaveFromHere = new QAction(QIcon(QStringLiteral(":/res/icons/save-128.png")),
                                     tr("Save job for running later, from here"), this);
    actionSaveFromHere->setObjectName(QStringLiteral("actionSaveFromHere"));
    actionSaveFromHere->setToolTip(tr("Save laser file for running later, from here"));

    setTabOrder(pbOk, hsProgress);
    setTabOrder(hsProgress, hsPlaySpeed);
    setTabOrder(hsPlaySpeed, cbShowTraversals);
    setTabOrder(cbShowTraversals, cbShadeByPower);
    setTabOrder(cbShadeByPower, cbInvert);
    setTabOrder(cbInvert, pbRunFromHere);
    setTabOrder(pbRunFromHere, pbSaveImage);
    setTabOrder(pbSaveImage, pbPlay);
    setTabOrder(pbPlay, cbBacklash);

    // Has to come last, since it finds the children that exist at this moment by their object
    // names. It also means that the initial ranges and values set above ran no slot.
    QMetaObject::connectSlotsByName(this);
}

// Takes over a plan, moves the time line to its end so that the finished job is shown, and
// refreshes the figures. The plan may be null, in which case no layers are counted.
void PreviewDialog::setPlan(CutPlan *plan, const Point2 &start)
{
    m_plan = plan;
    widget->setPlan(plan, start, true);
    // Set before the slider moves, because on_hsProgress_valueChanged() compares against it to
    // enable the "Start here" button.
    m_totalTicks = widget->totalTicks;
    hsProgress->setMaximum(m_totalTicks);
    hsProgress->setPageStep(m_totalTicks / 100);
    // A slider emits valueChanged only when its value really changes. If it already stands at the
    // new end, as with an empty job where both are 0, the slot is called directly so that the view
    // and the time label are still refreshed.
    if (hsProgress->value() == m_totalTicks)
        on_hsProgress_valueChanged(m_totalTicks);
    else
        hsProgress->setValue(m_totalTicks);
    pbRunFromHere->setEnabled(false);

    // Engravings on dark material: every layer a negative image, or all but
    // one, is shown inverted. The preference is only stored on accept.
    int layers = 0, negatives = 0;
    if (plan) {
        for (const CutSetting *layer : std::as_const(plan->layers)) {
            if (!layer)
                continue;
            ++layers;
            if (layer->isImage() && layer->negative)
                ++negatives;
        }
    }
    // With 3 layers, 2 negatives are enough (2 >= 2) and 1 is not. The first test keeps out plans
    // with no negative at all: a single ordinary layer would otherwise pass as 0 >= 0, and an
    // empty plan as 0 >= -1.
    if (negatives >= 1 && negatives >= layers - 1) {
        cbInvert->setChecked(true);
        // setChecked() does not run on_cbInvert_clicked(), so the view is switched here. When it
        // is inverted already, the restart is spared.
        if (!widget->inverted) {
            widget->inverted = true;
            widget->restartDrawing();
            widget->update();
        }
    }
    updateStats();
}

// Splits the time into whole minutes first, then takes the hours out of them. For 3725.9 s that is
// 62 minutes, so 1 hour, 2 minutes and int(5.9) = 5 seconds: "1:02:05". 65 s gives "1:05".
QString PreviewDialog::formatSimTime(float seconds)
{
    const int m = int(seconds / 60.0f);
    const int h = m / 60;
    const int min = m - 60 * h;
    const int s = int(seconds - 60.0f * float(m));
    if (h < 1)
        return QString::asprintf("%d:%02d", min, s);
    return QString::asprintf("%d:%02d:%02d", h, min, s);
}

float PreviewDialog::speedFactor(int value)
{
    static constexpr float kFactors[] = {0.1f, 0.2f, 0.5f, 1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 40.0f};
    // Clamping keeps the index within 0 to 8 even for a value outside the slider's range. Value -2
    // gives index 1 and so 0.2; value 9 is held at 5 and gives 40.
    return kFactors[std::clamp(value, -3, 5) + 3];
}

// Rewrites the statistics line from the distances and times that the view holds for its plan, so
// it must run after widget->setPlan().
void PreviewDialog::updateStats()
{
    const Units &units = appState().uiUnits;
    const bool inches = units.mode > 1;
    // The view's distances are taken as millimetres: the metric text uses them unscaled, and the
    // inch text multiplies them by the unit's length factor before rounding to whole units.
    const float factor = inches ? units.lengthFactor : 1.0f;
    const QString cut = QString::number(std::lround(widget->cutDistance * factor));
    const QString rapid = QString::number(std::lround(widget->rapidDistance * factor));
    const QString text =
        inches ? tr("Cut distance: %1 in (~%2)   Rapid moves: %3 in (~%4)   Total time estimated: %5",
                    "preview info in inches")
               : tr("Cut distance: %1 mm (~%2)   Rapid moves: %3 mm (~%4)   Total time estimated: %5",
                    "preview info in mm");
    // The five values go in through one arg() call, which fills all places in a single pass. A
    // translation may therefore reorder the numbered places freely.
    lblCutStats->setText(text.arg(cut, formatSimTime(widget->cutTime), rapid, formatSimTime(widget->rapidTime),
                                  formatSimTime(widget->totalTime)));
}

// Brings the legend in line with the three boxes: Show Legend governs all rows, and the backlash
// rows need their own box as well. Call it after any change to these boxes made by code, since
// setChecked() does not trigger it.
void PreviewDialog::updateLegend()
{
    const bool show = cbShowLegend->isChecked();
    const bool showBacklash = cbBacklash->isChecked() && show;
    const bool inverted = cbInvert->isChecked();
    QColor t = SimulationWidget::previewColor(SimulationWidget::kRoleCut);
    QColor s = SimulationWidget::previewColor(SimulationWidget::kRoleBackground);
    // Inverting exchanges the cut and background colours, so the text, its shadow, the marker
    // borders and the cut swatch all change sides. The move and backlash swatches keep their
    // colours.
    if (inverted)
        std::swap(t, s);
    struct Row
    {
        QLabel *text, *marker;
        bool visible;
        QColor fill;
    };
    const Row rows[] = {
        {lblLegendCutText, lblLegendCutImg, show, t},
        {lblLegendMoveText, lblLegendMoveImg, show, SimulationWidget::previewColor(SimulationWidget::kRoleMove)},
        {lblLegendBacklashLowText, lblLegendBacklashLowImg, showBacklash,
         SimulationWidget::previewColor(SimulationWidget::kRoleBacklashLow)},
        {lblLegendBacklashHighText, lblLegendBacklashHighImg, showBacklash,
         SimulationWidget::previewColor(SimulationWidget::kRoleBacklashHigh)},
    };
    // The index serves both as the row and as the slot in m_shadows, so a fifth row would also
    // need a larger array there.
    for (int i = 0; i < 4; ++i) {
        const Row &row = rows[i];
        if (!row.visible) {
            row.text->hide();
            row.marker->hide();
            continue;
        }
        styleLegendText(row.text, i, t, s);
        styleLegendMarker(row.marker, row.fill, t);
    }
}

// Colours a legend text and gives it a blurred shadow in the opposite colour, which keeps it
// readable over the drawing beneath. The effect is made on the first call for a row and reused
// later, so row must be 0 to 3 and stand for the same label each time.
void PreviewDialog::styleLegendText(QLabel *label, int row, const QColor &text, const QColor &shadow)
{
    QGraphicsDropShadowEffect *&effect = m_shadows[size_t(row)];
    if (!effect) {
        // The label owns its effect; one effect cannot serve two widgets.
        effect = new QGraphicsDropShadowEffect;
        label->setGraphicsEffect(effect);
    }
    label->setStyleSheet(QStringLiteral("QLabel {color: %1; }").arg(rgbText(text)));
    effect->setOffset(3);
    effect->setBlurRadius(20);
    effect->setColor(shadow);
    effect->setEnabled(true);
    effect->update();
    label->show();
}

// Fills the marker with a plain swatch and puts the border colour behind the shared marker style.
// Without a style sheet store the base is empty and the border rule stands alone.
void PreviewDialog::styleLegendMarker(QLabel *label, const QColor &fill, const QColor &border)
{
    label->setText(QString());
    QPixmap pixmap(label->size());
    pixmap.fill(fill);
    label->setPixmap(pixmap);
    StyleSheets *sheets = appState().styleSheets;
    const QString base = sheets ? sheets->get(QStringLiteral("LabelLegendMarker")) : QString();
    label->setStyleSheet(base + QStringLiteral("QLabel {border-color: %1; }").arg(rgbText(border)));
    label->show();
}

void PreviewDialog::on_pbOk_clicked()
{
    accept();
}

// The single path by which the time line moves: dragging, playback and setPlan() all end up here.
// It passes the tick to the view and updates the time label and the "Start here" button.
void PreviewDialog::on_hsProgress_valueChanged(int value)
{
    // Going back means that ticks already drawn must vanish, so the drawing starts over; going
    // forward can continue from where it stands. The comparison needs the old tick, so it must
    // come before the assignment.
    if (value < widget->currentTick || widget->currentTick == 0)
        widget->restartDrawing();
    widget->currentTick = value;
    widget->drawingComplete = false;
    widget->update();
    lblTime->setText(formatSimTime(float(value) / SimulationWidget::kTicksPerSecond));
    // At the very end nothing is left to run, so the job can be resumed only from an earlier tick.
    pbRunFromHere->setEnabled(value < m_totalTicks);
}

// Stores the choice at once, so it is kept even when the dialog is later closed without being
// accepted. The Invert box differs: its state is stored on acceptance alone.
void PreviewDialog::on_cbShowTraversals_clicked(bool checked)
{
    widget->showTraversals = checked;
    widget->restartDrawing();
    widget->update();
    if (AppPrefs *p = prefs())
        p->previewShowTraversals = checked;
}

void PreviewDialog::on_cbShadeByPower_clicked(bool checked)
{
    widget->shadeByPower = checked;
    widget->restartDrawing();
    widget->update();
    if (AppPrefs *p = prefs())
        p->previewShadeByPower = checked;
}

// Runs however the dialog ends. The display options are stored on acceptance, the window's place
// and size in either case, for showEvent() to restore next time.
void PreviewDialog::on_PreviewDialog_finished(int result)
{
    AppPrefs *p = prefs();
    if (!p)
        return;
    if (result == QDialog::Accepted) {
        p->previewShowTraversals = cbShowTraversals->isChecked();
        p->previewShadeByPower = cbShadeByPower->isChecked();
        p->previewInverted = cbInvert->isChecked();
        p->previewPlaySpeed = hsPlaySpeed->value();
    }
    qDebug() << "storing preview window";
    p->previewPosX = float(pos().x());
    p->previewPosY = float(pos().y());
    p->previewSizeX = float(width());
    p->previewSizeY = float(height());
}

void PreviewDialog::on_pbSaveImage_clicked()
{
    // Read before the file dialog opens, so that what counts is the key held during the click. The
    // comparison is exact: Shift together with Ctrl does not give a transparent image.
    const bool transparent = heldKeyboardModifiers() == Qt::ShiftModifier;
    AppPrefs *p = prefs();
    const QStringList paths = getFileNameExt(this, tr("Save Image"), tr("Image files (*.png *.jpg)"),
                                             p ? p->lastExportPath : QString(), FileDialogSaveFile, QString(),
                                             QStringLiteral("png"));
    const QString path = paths.isEmpty() ? QString() : paths.first();
    if (path.isEmpty())
        return;
    // The folder is remembered before the image is written, so the next file dialog opens there
    // whatever the outcome of the writing.
    if (p)
        p->lastExportPath = QFileInfo(path).absolutePath();
    widget->renderToFile(path, transparent);
}

// Reads the substitute clock when one is set, else the dialog's own timer. Playback uses just the
// difference between two readings, so the clock may start at any value.
qint64 PreviewDialog::clockNow() const
{
    return playClock ? playClock() : m_playClock.elapsed();
}

// Advances playback by the time that really passed since the last tick, not by the nominal timer
// interval, so a late tick makes a larger step instead of slowing the replay.
void PreviewDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    if (!m_playing)
        return;
    const qint64 now = clockNow();
    const qint64 dt = now - m_previousReading;
    m_previousReading = now;
    // At normal speed 50 ms give 200 * 50 / 1000 = 10 ticks; at factor 0.1 they give 1. The added
    // 0.5 rounds to the nearest tick.
    const int steps = int(m_speedFactor * SimulationWidget::kTicksPerSecond * float(dt) / 1000.0f + 0.5f);
    // Starts from the slider and not from a separate counter, so dragging it during playback
    // simply continues from the new place.
    const int v = hsProgress->value() + steps;
    // Landing exactly on the end still counts as playing; the next tick that steps past it goes on
    // to the stop below.
    if (v <= m_totalTicks) {
        hsProgress->setValue(v);
        return;
    }
    hsProgress->setValue(m_totalTicks);
    pbPlay->setChecked(false);
    pbPlay->setText(tr("Play", "Begin playing the preview"));
    m_playing = false;
    updateLegend();
}

// The button is checkable, so checked tells whether to play or to pause. Pausing leaves the time
// line where it is, and the next press continues from there.
void PreviewDialog::on_pbPlay_clicked(bool checked)
{
    if (!checked) {
        m_playing = false;
        pbPlay->setText(tr("Play", "Begin playing the preview"));
        return;
    }
    // Playing from the end would stop at once, so the replay starts over from 0.
    if (hsProgress->value() == m_totalTicks)
        hsProgress->setValue(0);
    pbPlay->setText(tr("Pause", "Pause playback of the preview"));
    m_playing = true;
    m_playClock.restart();
    // Takes a fresh reading, so the time spent paused is not played back as one large jump on the
    // first tick.
    m_previousReading = clockNow();
}

void PreviewDialog::on_hsPlaySpeed_valueChanged(int value)
{
    m_speedFactor = speedFactor(value);
    // Slow speeds are shown as a divisor. The 0.4 makes up for a float quotient that falls just
    // short of a whole number, which the cast would cut down: 0.1 shows "/ 10" and 0.2 shows "/
    // 5".
    if (m_speedFactor < 1.0f)
        lblPlaySpeed->setText(QString::asprintf("/ %d", int(1.0f / m_speedFactor + 0.4f)));
    else
        lblPlaySpeed->setText(QString::asprintf("x %d", int(m_speedFactor)));
}

void PreviewDialog::on_cbInvert_clicked(bool checked)
{
    if (checked != widget->inverted) {
        widget->inverted = checked;
        widget->restartDrawing();
        widget->update();
    }
    updateLegend();
}

void PreviewDialog::on_cbBacklash_clicked(bool checked)
{
    SimulationWidget::backlashDisplay = checked;
    widget->restartDrawing();
    updateLegend();
}

// Offers the ways to go on from the current point. Starting is offered in any case, while sending
// and saving depend on what the active protocol supports, and both are left out when there is
// none.
void PreviewDialog::on_pbRunFromHere_clicked()
{
    auto *menu = new QMenu(this);
    // popup() returns at once while the menu is still open, so the menu cannot live on the stack.
    // It deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(actionStartFromHere);
    const Protocol *protocol = appState().protocol;
    if (protocol && protocol->supportsControllerFiles())
        menu->addAction(actionSendFromHere);
    if (protocol && protocol->supportsMachineFiles())
        menu->addAction(actionSaveFromHere);
    menu->popup(QCursor::pos());
}

// Looks up the segment at the current tick and stores it with the action. If the view has no
// segment to give, the dialog stays open and nothing is recorded.
void PreviewDialog::chooseFromHere(int action)
{
    int item = 0, pass = 0, prim = 0;
    if (!widget->currentSegmentValues(item, pass, prim))
        return;
    // All three members are filled before accept(), because the caller reads fromHere() and
    // resumePoint() once the dialog has ended.
    m_resume = {item, pass, prim};
    m_runFromHere = true;
    m_action = action;
    accept();
}

void PreviewDialog::on_actionStartFromHere_triggered()
{
    chooseFromHere(Start);
}

void PreviewDialog::on_actionSendFromHere_triggered()
{
    chooseFromHere(Send);
}

void PreviewDialog::on_actionSaveFromHere_triggered()
{
    chooseFromHere(Save);
}

void PreviewDialog::on_cbShowLegend_clicked(bool)
{
    updateLegend();
}

void PreviewDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        widget->zoomBy(1.25f);
        break;
    case Qt::Key_Minus:
        widget->zoomBy(0.8f);
        break;
    case Qt::Key_Escape:
        // Escape counts as acceptance, so on_PreviewDialog_finished() stores the Invert state and
        // playback speed, just as it does for Ok.
        accept();
        break;
    default:
        break;
    }
    // Every key ends here: the dialog's default button and Escape-to-reject
    // never run.
    event->accept();
}

void PreviewDialog::showEvent(QShowEvent *event)
{
    // Not the dialog's own show handling, which centres it over its parent.
    QWidget::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    const AppPrefs *p = prefs();
    // Holding Shift while opening skips the stored geometry, a way back to the default size and
    // place. A stored width of 0 or less is treated as nothing stored.
    if (!p || (heldKeyboardModifiers() & Qt::ShiftModifier) || !(p->previewSizeX > 0.0f))
        return;
    qDebug() << "restoring preview window";
    const QPoint at(int(p->previewPosX), int(p->previewPosY));
    for (const QScreen *screen : QGuiApplication::screens()) {
        // The stored corner must lie on a screen that is connected now. If its monitor is gone,
        // neither place nor size is restored, so the window cannot open out of reach.
        if (screen->availableGeometry().contains(at)) {
            move(at);
            resize(int(p->previewSizeX), int(p->previewSizeY));
            break;
        }
    }
}

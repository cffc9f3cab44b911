/*
 * Lets the user choose an offset and shows its result in the open document while the choice is
 * still being made. Each change leads to Preview(), which turns the form into an OffsetChoice and
 * has it computed in the background from private copies of the selection; showFinished() then
 * lends the result to the document. The dialog keeps ownership of those shapes through m_shown, so
 * they must leave the document before they are freed. OK closes only with a preview that matches
 * the form. Afterwards saveSettings() stores the choice and takeResults() hands over the shapes
 * already computed, if they match the stored preferences.
 */
#include "ui/dialogs/properties/offsetdialog.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "geometry/offset/shapeoffsetter.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/shape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undohooks.h"
#include "ui/dialogs/backgroundpreview.h"
#include "ui/widgets/qnumentry.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

constexpr float kMmPerInch = 25.4f;
// Enter on an unchanged distance must not redo a costly offset.
constexpr float kSameDistance = 0.0001f;

// The button's parent matters: radio buttons exclude each other among siblings, so each group box
// holds its own independent choice.
QRadioButton *radio(QWidget *parent, QLayout *layout, const char *name, const QString &text)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
}

QCheckBox *check(QWidget *parent, QLayout *layout, const char *name, const QString &text, const QString &tip)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(tip);
    layout->addWidget(box);
    return box;
}

// The box gets its layout here, and buildForm() fetches it again through layout() to add the
// buttons.
QGroupBox *group(QWidget *parent, QBoxLayout *row, const char *name, const QString &title)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(5, 2, 5, 2);
    row->addWidget(box);
    return box;
}

// Fits arcs to every path of a result, as the offsetter does when asked.
void fitArcsOf(Shape *shape)
{
    if (shape->type() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            fitArcsOf(c);
        // The children are refitted first and the group invalidated after them, so nested groups
        // are refreshed from the innermost outwards.
        group->invalidate();
    } else if (shape->type() == ShapeType::Path) {
        // A quarter of the output tolerance is allowed for the fit; a tolerance of 0.04 would give
        // 0.01.
        static_cast<PathShape *>(shape)->fitArcs(outputTolerance() / 4.0f);
    }
}

} // namespace

// A finished computation: the choice it was made for and its shapes.
struct OffsetDialog::Finished
{
    // Owns both shapes, and either may be null. firstPreview and secondPreview point into this
    // object, so it has to outlive their stay in the document.
    OffsetChoice choice;
    std::unique_ptr<Shape> inward;
    std::unique_ptr<Shape> outward;
};

// The document and its modified flag are recorded before any preview is added, because
// removePreview() puts that flag back.
OffsetDialog::OffsetDialog(QWidget *parent)
    : QDialog(parent), m_document(appState().document), m_modifiedAtOpen(m_document && m_document->modified)
{
    buildForm();
    offsetter = std::make_unique<ShapeOffsetter>();
    m_typing = new QTimer(this);
    m_typing->setSingleShot(true);
    m_typing->setInterval(kTypingPauseMs);
    connect(m_typing, &QTimer::timeout, this, &OffsetDialog::Preview);
    // Filling in the distance changes its text, which would start the typing timer; the slots
    // ignore changes while this is set.
    updating = true;
    // One range for each unit mode of the entry: 0 for millimetres, 1 for inches. The inch step of
    // 0.0625, a sixteenth, needs the four decimals.
    sbDistance->setRange(0.0f, 1000.0f, 1.0f, 2, 0);
    sbDistance->setRange(0.0f, 40.0f, 0.0625f, 4, 1);

    // Without preferences the form's own choices and the stored default
    // distance stand.
    float distance = 5.0f;
    if (const AppPrefs *prefs = appState().prefs) {
        const AppPrefs &p = *prefs;
        // An unknown stored value falls back to the default case, so one button in each group is
        // always checked. These numbers match those written by saveSettings().
        switch (p.offsetDirection) {
        case 1: rbInward->setChecked(true); break;
        case 2: rbBoth->setChecked(true); break;
        default: rbOutward->setChecked(true); break;
        }
        switch (p.offsetCorners) {
        case 1: rbSquareCorner->setChecked(true); break;
        case 2: rbMiteredCorner->setChecked(true); break;
        default: rbRoundCorner->setChecked(true); break;
        }
        cbOuterOnly->setChecked(p.offsetOuterOnly);
        cbSelectResult->setChecked(p.offsetSelectOutput);
        cbDeleteOriginal->setChecked(p.offsetDeleteOriginals);
        cbOptimize->setChecked(p.offsetOptimizeOutput);
        distance = p.offsetDistance;
    }

    const int mode = appState().deviceUnits.mode;
    // Modes 2 to 5 show inches, any other mode millimetres.
    const bool inches = mode >= 2 && mode <= 5;
    sbDistance->setUnitMode(inches ? 1 : 0);
    // The preference is kept in millimetres, so 12.7 is shown as 0.5 in inch mode. The unit mode
    // is set first, so that the number is taken in the right unit.
    sbDistance->setDisplayValue(inches ? distance / kMmPerInch : distance);
    updating = false;
    // The first preview waits for the event loop, so construction finishes before the selection is
    // read.
    QTimer::singleShot(10, this, &OffsetDialog::Preview);
}

// The preview leaves the document before m_shown is freed; the other way round the document would
// hold pointers to deleted shapes.
OffsetDialog::~OffsetDialog()
{
    // A computation still running ends alone; its result is freed unseen.
    m_work->cancel();
    offsetter.reset();
    removePreview();
    m_shown.reset();
}

void OffsetDialog::buildForm()
{
    setObjectName(QStringLiteral("OffsetDialog"));
    setWindowTitle(tr("Offset"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(473, 201);

    auto *verticalLayout_3 = new QVBoxLayout(this);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));

    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    label = new QLabel(tr("Offset Distance"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    horizontalLayout_2->addWidget(label);
    sbDistance = new QNumEntry(this);
    sbDistance->setObjectName(QStringLiteral("sbDistance"));
    sbDistance->setToolTip(tr("How far the generated offset curve will be from the source shapes"));
    horizontalLayout_2->addWidget(sbDistance);
    horizontalLayout_2->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_2->setStretch(0, 2);
    horizontalLayout_2->setStretch(1, 1);
    horizontalLayout_2->setStretch(2, 1);
    verticalLayout_3->addLayout(horizontalLayout_2);

    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    gbDirection = group(this, horizontalLayout, "gbDirection", tr("Direction"));
    rbOutward = radio(gbDirection, gbDirection->layout(), "rbOutward", tr("Outward"));
    rbInward = radio(gbDirection, gbDirection->layout(), "rbInward", tr("Inward"));
    rbBoth = radio(gbDirection, gbDirection->layout(), "rbBoth", tr("Both"));
    // The default choices are checked before the slots are connected, and they stand when there
    // are no preferences.
    rbOutward->setChecked(true);
    gb_Corners = group(this, horizontalLayout, "gb_Corners", tr("Corner Style"));
    rbRoundCorner = radio(gb_Corners, gb_Corners->layout(), "rbRoundCorner", tr("Round"));
    rbSquareCorner = radio(gb_Corners, gb_Corners->layout(), "rbSquareCorner", tr("Bevel"));
    rbMiteredCorner = radio(gb_Corners, gb_Corners->layout(), "rbMiteredCorner", tr("Corner"));
    rbRoundCorner->setChecked(true);
    groupBox = group(this, horizontalLayout, "groupBox", tr("Options"));
    QLayout *options = groupBox->layout();
    cbOuterOnly = check(groupBox, options, "cbOuterOnly", tr("Outer Shapes Only"),
                        tr("Only offset the outer shapes - useful when you just want an outline"));
    cbSelectResult = check(groupBox, options, "cbSelectResult", tr("Select Resulting Objects"),
                           tr("After offsetting, the resulting shapes will replace the current selection"));
    cbDeleteOriginal = check(groupBox, options, "cbDeleteOriginal", tr("Delete Original Objects"),
                             tr("After offsetting, the original shapes will be deleted"));
    cbOptimize = check(groupBox, options, "cbOptimize", tr("Optimize / Simplify Results"),
                       tr("After offsetting, the resulting curves will be processed with a curve fitter to "
                          "reduce the complexity of the output"));
    verticalLayout_3->addLayout(horizontalLayout);

    m_work = new BackgroundPreview(this, tr("Computing the offset..."));
    // The offset stops on its cancel: a newer value need not wait for the
    // one it replaces.
    m_work->setStartsAtOnce(true);
    verticalLayout_3->addWidget(m_work->row());
    // If the user cancels the computation while OK is waiting for it, the form is unlocked again
    // and the dialog stays open.
    connect(m_work, &BackgroundPreview::cancelledByUser, this, [this] { setWaiting(false); });

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout_3->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Finds the on_..._clicked and other slots through the object names given above, so it must
    // run after all the widgets exist. cbOptimize, cbSelectResult and cbDeleteOriginal have no
    // slot, as they do not change the preview.
    QMetaObject::connectSlotsByName(this);
}

bool OffsetDialog::inchMode() const
{
    return sbDistance->unitMode() == 1;
}

void OffsetDialog::addPreview(Shape *shape)
{
    if (shape && m_document)
        m_document->addShape(shape, true);
}

// Can be called repeatedly, since the pointers are cleared at the end. The current document is
// compared first, because a preview must not be removed from a document that is no longer the open
// one.
void OffsetDialog::removePreview()
{
    // The shapes stay the finished preview's; only the document lets go.
    if (firstPreview && m_document && appState().document == m_document) {
        m_document->removeShape(firstPreview, true);
        // A preview is not an edit, so the flag returns to what it was when the dialog opened.
        m_document->modified = m_modifiedAtOpen;
    }
    if (secondPreview && m_document && appState().document == m_document) {
        m_document->removeShape(secondPreview, true);
        m_document->modified = m_modifiedAtOpen;
    }
    firstPreview = nullptr;
    secondPreview = nullptr;
}

// Gives the distance in millimetres in either unit mode, so 0.5 in becomes 12.7. Direction is 0
// outward, 1 inward, 2 both; corners are 0 round, 1 square, 2 mitred. The same coding is stored in
// the preferences, which takeResults() relies on when it compares.
OffsetChoice OffsetDialog::currentChoice() const
{
    OffsetChoice c;
    c.distance = sbDistance->evaluateText(false) * (inchMode() ? kMmPerInch : 1.0f);
    c.direction = rbOutward->isChecked() ? 0 : rbInward->isChecked() ? 1 : 2;
    c.corners = rbRoundCorner->isChecked() ? 0 : rbSquareCorner->isChecked() ? 1 : 2;
    c.outerOnly = cbOuterOnly->isChecked();
    return c;
}

// True during the pause after typing as well as during the computation itself.
bool OffsetDialog::previewPending() const
{
    return m_typing->isActive() || m_work->busy();
}

int OffsetDialog::computations() const
{
    return m_work->started();
}

void OffsetDialog::copyInputs()
{
    // At the tolerance the offset itself flattens to: the copies are lines
    // already, and their offset is the selection's.
    const float tolerance = std::min(outputTolerance(), ShapeOffsetter::kFineToleranceCap);
    auto copies = std::make_shared<std::vector<std::unique_ptr<Shape>>>();
    for (Shape *s : std::as_const(offsetter->shapes)) {
        QList<Shape *> flat;
        if (s)
            Shape::collectWorldPaths(s, flat, tolerance);
        // The collected paths are new shapes that belong to this list from here on; a null entry
        // in the selection adds none.
        for (Shape *p : std::as_const(flat))
            copies->emplace_back(p);
    }
    // Shared and read-only: a running computation holds its own reference, so the copies live
    // until it ends even if the dialog is gone.
    m_inputs = copies;
}

// The single way into a computation. It does nothing while already running or once the dialog has
// ended, and it starts no new work when the same choice is already shown or being made.
void OffsetDialog::Preview()
{
    if (busy || m_closed)
        return;
    busy = true;
    ++previewCount;
    // The current text is read below, so a pending typing pause has nothing left to trigger.
    m_typing->stop();

    const OffsetChoice choice = currentChoice();
    // Only outward gives a positive distance: 5 mm becomes -5 for inward and also for both, where
    // the flag tells the two apart.
    offsetter->distance = choice.direction == 0 ? choice.distance : -choice.distance;
    both = choice.direction == 2;
    offsetter->cornerStyle = choice.corners == 0   ? OffsetCorner_Round
                             : choice.corners == 1 ? OffsetCorner_Square
                                                   : OffsetCorner_Mitre;
    // The selection is read until it is first found non-empty and then kept, so every later
    // preview starts from the same source shapes.
    if (offsetter->shapes.isEmpty()) {
        offsetter->shapes = currentSelection();
        if (!offsetter->shapes.isEmpty())
            copyInputs();
    }
    offsetter->outerOnly = choice.outerOnly;

    // With 5 shown, typing 6 and going back to 5 ends here: the work for 6 is cancelled and the
    // standing preview stays.
    if (m_shown && m_shown->choice == choice) {
        // Shown already, made from these very settings.
        m_work->cancel();
    } else if (m_work->busy() && m_requested == choice) {
        // Being made from these very settings (Enter after typing).
    } else if (!offsetter->shapes.isEmpty()) {
        m_requested = choice;
        // The old preview leaves the document before its shapes are freed on the next line.
        removePreview();
        m_shown.reset();
        const std::shared_ptr<const std::vector<std::unique_ptr<Shape>>> inputs = m_inputs;
        // The computing function captures just the inputs and the choice, not the dialog, so it
        // can safely outlast it. The second function does use the dialog and delivers the result
        // to it.
        m_work->request<Finished>(
            [inputs, choice](BackgroundPreview::Control &control) {
                QList<Shape *> shapes;
                for (const std::unique_ptr<Shape> &s : *inputs)
                    shapes.append(s.get());
                auto done = std::make_shared<Finished>();
                done->choice = choice;
                // The cancel flag is passed down so that the offset can stop partway when a newer
                // choice replaces it.
                const OffsetResults made = offsetShapes(shapes, choice, 0, true, &control.cancelled);
                done->inward.reset(made.inward);
                done->outward.reset(made.outward);
                return done;
            },
            [this](std::shared_ptr<Finished> done) { showFinished(std::move(done)); });
    }
    busy = false;
    LaserEvent::send(RepaintCanvas);
}

void OffsetDialog::showFinished(std::shared_ptr<Finished> finished)
{
    if (!finished) {
        // The computation failed (memory ran out): no preview, and OK
        // cannot use one.
        if (m_waitingForOk)
            setWaiting(false);
        return;
    }
    removePreview();
    m_shown = std::move(finished);
    // The first preview is the way the entry's sign points (outward for
    // Both), the second the other way.
    const bool inwardFirst = m_shown->choice.direction == 1;
    firstPreview = inwardFirst ? m_shown->inward.get() : m_shown->outward.get();
    secondPreview = m_shown->choice.direction == 2 ? m_shown->inward.get() : nullptr;
    addPreview(firstPreview);
    addPreview(secondPreview);
    LaserEvent::send(RepaintCanvas);
    // OK was pressed earlier and this is the result it waited for. The base class accept() is
    // called, which still passes through the overridden done().
    if (m_waitingForOk && m_shown->choice == currentChoice()) {
        m_waitingForOk = false;
        QDialog::accept();
    }
}

// Locks the settings so that the choice cannot drift from the one being computed. Cancel stays
// enabled as the way out.
void OffsetDialog::setWaiting(bool waiting)
{
    m_waitingForOk = waiting;
    for (QWidget *w : std::initializer_list<QWidget *>{label, sbDistance, gbDirection, gb_Corners, groupBox})
        w->setEnabled(!waiting);
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!waiting);
}

void OffsetDialog::accept()
{
    // A value typed just before OK is still waiting for its pause, so its computation is started
    // now.
    if (m_typing->isActive())
        Preview();
    // With nothing selected there is no result to wait for, so the dialog closes as well.
    if (offsetter->shapes.isEmpty() || (m_shown && m_shown->choice == currentChoice())) {
        QDialog::accept();
        return;
    }
    // The preview of these settings is still being made: OK waits for it.
    if (!m_work->busy())
        Preview();
    setWaiting(true);
}

void OffsetDialog::done(int result)
{
    // No preview comes after any end: one landing after OK would stand in
    // the design with no step. OK has its finished preview (it waits for
    // it); any other end takes it out and frees it while its document
    // stands (its pools hold the lists).
    m_closed = true;
    m_typing->stop();
    m_work->cancel();
    // On OK the preview stays in place and m_shown is kept for takeResults().
    if (result != QDialog::Accepted) {
        removePreview();
        m_shown.reset();
    }
    QDialog::done(result);
}

// Returns false with an empty list when nothing was finished or when the preferences differ from
// the finished choice; call saveSettings() first so that they can agree. On success the caller
// owns the shapes.
bool OffsetDialog::takeResults(const AppPrefs &prefs, QList<Shape *> &results)
{
    results.clear();
    if (!m_shown || !(m_shown->choice == offsetChoiceOf(prefs)))
        return false;
    // The document must let go of the shapes before they are passed on, or it would still list
    // shapes that now belong to the caller.
    removePreview();
    // The inward result first, as the command records them.
    for (std::unique_ptr<Shape> *s : {&m_shown->inward, &m_shown->outward}) {
        if (!*s)
            continue;
        // Arc fitting happens only here, so the preview shows the shapes as they were before
        // simplifying.
        if (prefs.offsetOptimizeOutput)
            fitArcsOf(s->get());
        results.append(s->release());
    }
    m_shown.reset();
    return true;
}

// Hands over the preview shapes while they remain in the document, then stops all further work and
// disables the dialog.
QList<Shape *> OffsetDialog::takeStanding()
{
    QList<Shape *> standing;
    if (m_shown) {
        for (std::unique_ptr<Shape> *s : {&m_shown->inward, &m_shown->outward}) {
            // Only shapes that are actually in the document are released; a result that was not
            // shown is freed with m_shown.
            if (*s && (s->get() == firstPreview || s->get() == secondPreview))
                standing.append(s->release());
        }
        m_shown.reset();
    }
    // Cleared without removeShape(), so the removePreview() in the destructor leaves the
    // handed-over shapes where they are.
    firstPreview = secondPreview = nullptr;
    m_work->cancel();
    m_typing->stop();
    setEnabled(false);
    return standing;
}

// Starting a running single-shot timer restarts it, so a preview comes once, after the last key.
void OffsetDialog::on_sbDistance_textChanged(const QString &)
{
    // Every key changes the text: the preview waits for typing to pause.
    if (!updating)
        m_typing->start();
}

void OffsetDialog::on_sbDistance_editingFinished()
{
    if (updating)
        return;
    // Read in millimetres whatever the display, because offsetter->distance is kept in them. What
    // passes the test is compared again in Preview() with the shown and the running choice.
    const float mm = sbDistance->valueInUnits(0, false);
    if (std::fabs(mm - offsetter->distance) < kSameDistance)
        return;
    Preview();
}

// The clicked signal comes from the user and not from setChecked(), so loading the preferences
// does not trigger this slot or its siblings below.
void OffsetDialog::on_rbOutward_clicked()
{
    if (!updating)
        Preview();
}

void OffsetDialog::on_rbInward_clicked()
{
    if (!updating)
        Preview();
}

void OffsetDialog::on_rbBoth_clicked()
{
    if (!updating)
        Preview();
}

void OffsetDialog::on_rbRoundCorner_clicked()
{
    if (!updating)
        Preview();
}

void OffsetDialog::on_rbSquareCorner_clicked()
{
    if (!updating)
        Preview();
}

void OffsetDialog::on_rbMiteredCorner_clicked()
{
    if (!updating)
        Preview();
}

void OffsetDialog::on_cbOuterOnly_clicked()
{
    if (!updating)
        Preview();
}

// The preview is taken out even when there are no preferences to write, while its shapes stay in
// m_shown for takeResults().
void OffsetDialog::saveSettings()
{
    removePreview();
    AppPrefs *prefs = appState().prefs;
    if (!prefs)
        return;
    // Stored in millimetres in either unit mode: 0.25 in is saved as 6.35. The expressions here
    // must stay equal to those in currentChoice(), or a finished preview would no longer match its
    // own saved settings.
    prefs->offsetDistance = sbDistance->evaluateText(false) * (inchMode() ? kMmPerInch : 1.0f);
    prefs->offsetDirection = rbOutward->isChecked() ? 0 : rbInward->isChecked() ? 1 : 2;
    prefs->offsetCorners = rbRoundCorner->isChecked() ? 0 : rbSquareCorner->isChecked() ? 1 : 2;
    prefs->offsetOuterOnly = cbOuterOnly->isChecked();
    prefs->offsetSelectOutput = cbSelectResult->isChecked();
    prefs->offsetDeleteOriginals = cbDeleteOriginal->isChecked();
    prefs->offsetOptimizeOutput = cbOptimize->isChecked();
}

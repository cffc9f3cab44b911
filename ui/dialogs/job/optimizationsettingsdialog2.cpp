// The cut optimisation settings: the form, loading a record into it, the
// step list, the dependent controls and writing back on OK.

#include "ui/dialogs/job/optimizationsettingsdialog2.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/document/projectdocument.h"
#include "ui/formobject.h"
#include "ui/help/core_docs.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>

namespace {

// Three columns share the spare width 2:4:3, so 900 spare pixels split into about 200, 400 and
// 300. Without bothSpacings only the vertical gap is tightened and the horizontal one stays the
// style's own.
QGridLayout *innerGrid(QGroupBox *box, bool bothSpacings)
{
    auto *grid = new QGridLayout(box);
    if (bothSpacings)
        grid->setSpacing(3);
    else
        grid->setVerticalSpacing(3);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 4);
    grid->setColumnStretch(2, 3);
    return grid;
}

// The built-in ordering a fresh preferences record holds.
OptimizeSettings builtInDefaults()
{
    // Returned by value, so the record outlives the temporary preferences it is read from.
    return AppPrefs().optimize;
}

} // namespace

// The widgets and their slot connections must exist before anything is loaded, because the
// setChecked calls below rely on the stateChanged slots to set the dependent controls.
OptimizationSettingsDialog2::OptimizationSettingsDialog2(QWidget *parent) : QDialog(parent)
{
    setupUi();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const AppPrefs *prefs = appState().prefs;
    clearSteps();
    cbEnableOptimizing->setChecked(prefs ? prefs->optimizeCuts : true);
    const ProjectDocument *doc = appState().document;
    // The open document's record comes first, then the saved defaults, then the built-in ones, so
    // the form is filled even with neither document nor preferences.
    loadFrom(doc ? doc->optimizeSettings : (prefs ? prefs->optimize : builtInDefaults()));
    adjustSize();
}

OptimizationSettingsDialog2::~OptimizationSettingsDialog2() = default;

void OptimizationSettingsDialog2::setupUi()
{
    // The name must match the middle part of on_OptimizationSettingsDialog2_accepted, or
    // connectSlotsByName would not tie that slot to the dialog's own accepted signal.
    setObjectName(QStringLiteral("OptimizationSettingsDialog2"));
    resize(498, 521);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setVerticalSpacing(3);

    cbEnableOptimizing = namedWidget<QCheckBox>(this, "cbEnableOptimizing");
    cbEnableOptimizing->setChecked(true);
    grid->addWidget(cbEnableOptimizing, 0, 0, 1, 3);
    line_3 = namedWidget<QFrame>(this, "line_3");
    line_3->setFrameShape(QFrame::HLine);
    line_3->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line_3, 1, 0, 1, 3);

    grpOrders = namedWidget<QGroupBox>(this, "grpOrders");
    QGridLayout *orders = innerGrid(grpOrders, true);
    pbOrderByLayer = namedWidget<QPushButton>(grpOrders, "pbOrderByLayer");
    pbOrderByGroup = namedWidget<QPushButton>(grpOrders, "pbOrderByGroup");
    pbOrderByPriority = namedWidget<QPushButton>(grpOrders, "pbOrderByPriority");
    lwOpts = namedWidget<QListWidget>(grpOrders, "lwOpts");
    // Rows must not be dragged: a move made inside the list widget would not reach m_steps, and
    // the two have to stay in the same order.
    lwOpts->setDragDropMode(QAbstractItemView::NoDragDrop);
    pbRemove = namedWidget<QPushButton>(grpOrders, "pbRemove");
    orders->addWidget(pbOrderByLayer, 0, 0);
    orders->addWidget(pbOrderByGroup, 1, 0);
    orders->addWidget(pbOrderByPriority, 2, 0);
    orders->addWidget(lwOpts, 0, 1, 3, 1);
    orders->addWidget(pbRemove, 1, 2);
    grid->addWidget(grpOrders, 2, 0, 1, 3);

    grpFlags = namedWidget<QGroupBox>(this, "grpFlags");
    QGridLayout *flags = innerGrid(grpFlags, false);
    cbInnerToOuter = namedWidget<QCheckBox>(grpFlags, "cbInnerToOuter");
    cbByDirection = namedWidget<QCheckBox>(grpFlags, "cbByDirection");
    cbReduceTravel = namedWidget<QCheckBox>(grpFlags, "cbReduceTravel");
    cbHideBacklash = namedWidget<QCheckBox>(grpFlags, "cbHideBacklash");
    cbReduceDirectionChanges = namedWidget<QCheckBox>(grpFlags, "cbReduceDirectionChanges");
    cbChooseBestStart = namedWidget<QCheckBox>(grpFlags, "cbChooseBestStart");
    cbChooseCorners = namedWidget<QCheckBox>(grpFlags, "cbChooseCorners");
    cbChooseBestDirection = namedWidget<QCheckBox>(grpFlags, "cbChooseBestDirection");
    cbRemoveOverlaps = namedWidget<QCheckBox>(grpFlags, "cbRemoveOverlaps");
    const QList<QCheckBox *> boxes = {cbInnerToOuter,         cbByDirection,     cbReduceTravel,
                                      cbHideBacklash,         cbReduceDirectionChanges, cbChooseBestStart,
                                      cbChooseCorners,        cbChooseBestDirection,    cbRemoveOverlaps};
    // Nine boxes fill rows 0 to 8 of the middle column, which puts cbRemoveOverlaps on row 8,
    // beside the distance field added to that row below.
    for (int row = 0; row < boxes.size(); ++row)
        flags->addWidget(boxes.at(row), row, 1);
    rbTopDown = namedWidget<QRadioButton>(grpFlags, "rbTopDown");
    rbBottomUp = namedWidget<QRadioButton>(grpFlags, "rbBottomUp");
    rbLeftToRight = namedWidget<QRadioButton>(grpFlags, "rbLeftToRight");
    rbRightToLeft = namedWidget<QRadioButton>(grpFlags, "rbRightToLeft");
    // The four share one parent, so Qt keeps them mutually exclusive without a button group. Their
    // order here matches the whichDirection values 0 to 3.
    const QList<QRadioButton *> radios = {rbTopDown, rbBottomUp, rbLeftToRight, rbRightToLeft};
    for (int row = 0; row < radios.size(); ++row)
        flags->addWidget(radios.at(row), row, 2);
    auto *distanceRow = new QHBoxLayout;
    lblOverlapDist = namedWidget<QLabel>(grpFlags, "lblOverlapDist");
    lblOverlapDist->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    sbOverlapDist = namedWidget<QDoubleSpinBox>(grpFlags, "sbOverlapDist");
    // Millimetres whatever the user's units: the optimiser's own tolerance.
    sbOverlapDist->setDecimals(3);
    // The spin box clamps what is loaded: a record with 2.5 shows 2.0, and OK then writes 2.0
    // back.
    sbOverlapDist->setRange(0.0, 2.0);
    sbOverlapDist->setSingleStep(0.025);
    sbOverlapDist->setValue(0.025);
    distanceRow->addWidget(lblOverlapDist);
    distanceRow->addWidget(sbOverlapDist);
    distanceRow->addStretch();
    flags->addLayout(distanceRow, 8, 2);
    label = namedWidget<QLabel>(grpFlags, "label");
    flags->addWidget(label, 8, 0);
    grid->addWidget(grpFlags, 14, 0, 1, 3);

    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 15, 0);
    pbSetAsDefaults = namedWidget<QPushButton>(this, "pbSetAsDefaults");
    pbResetToDefaults = namedWidget<QPushButton>(this, "pbResetToDefaults");
    buttonBox = namedWidget<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(pbSetAsDefaults, 16, 0);
    grid->addWidget(pbResetToDefaults, 16, 1);
    grid->addWidget(buttonBox, 16, 2);
    for (int row : {14, 15, 16})
        grid->setRowStretch(row, 1);
    setTabOrder(pbSetAsDefaults, pbResetToDefaults);

    retranslateUi();
    // OK goes through QDialog::accept, whose accepted signal runs the slot that writes the form
    // back. Cancel only closes, so the document's record stays as it was.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connects the on_<object>_<signal> slots by object name. It comes last because it finds only
    // widgets that already exist, and renaming a widget or a slot breaks the link without a
    // compile error. The setChecked call made earlier in this method therefore runs no slot.
    QMetaObject::connectSlotsByName(this);
}

void OptimizationSettingsDialog2::retranslateUi()
{
    setWindowTitle(tr("Cut Optimization Settings"));
    cbEnableOptimizing->setText(tr("Enable Optimization and output re-ordering"));
    cbEnableOptimizing->setToolTip(tr("Turning this off will run shapes in the order they were created.\nTurning it on "
                                      "enables ordering by layer, grouping, and other options shown below."));
    grpOrders->setTitle(tr("These are optional, and can be re-ordered."));
    pbOrderByLayer->setText(tr("Order by Layer"));
    pbOrderByGroup->setText(tr("Order by Group"));
    pbOrderByPriority->setText(tr("Order by Priority"));
    pbRemove->setText(tr("Remove"));
    grpFlags->setTitle(tr("Additional Options"));
    cbInnerToOuter->setText(tr("Cut Inner Shapes First"));
    cbByDirection->setText(tr("Cut in Direction Order"));
    cbReduceTravel->setText(tr("Reduce Travel Moves"));
    cbHideBacklash->setText(tr("Hide Backlash"));
    cbReduceDirectionChanges->setText(tr("Reduce Direction Changes"));
    cbChooseBestStart->setText(tr("Choose Best Starting Point"));
    cbChooseCorners->setText(tr("Choose Corners, if Possible"));
    cbChooseBestDirection->setText(tr("Choose Best Direction"));
    cbRemoveOverlaps->setText(tr("Remove Overlapping Lines"));
    cbRemoveOverlaps->setToolTip(tr("Automatically remove overlapping cut lines"));
    rbTopDown->setText(tr("From Top"));
    rbBottomUp->setText(tr("From Bottom"));
    rbLeftToRight->setText(tr("From Left"));
    rbRightToLeft->setText(tr("From Right"));
    lblOverlapDist->setText(tr("Distance:"));
    sbOverlapDist->setSuffix(tr("mm"));
    label->setText(QString());
    pbSetAsDefaults->setText(tr("Set as Defaults"));
    pbResetToDefaults->setText(tr("Reset to Defaults"));
    pbResetToDefaults->setToolTip(tr("Click this to restore to your saved defaults.  Hold Shift and click this to "
                                     "restore to Vantor original defaults."));
}

// Empties the ids and the rows together, as row n of lwOpts must always stand for m_steps[n]. Call
// it before loadFrom, which only appends.
void OptimizationSettingsDialog2::clearSteps()
{
    m_steps.clear();
    lwOpts->clear();
}

// Adds the visible row only; the caller puts the same step into m_steps.
void OptimizationSettingsDialog2::appendStepRow(int step)
{
    QString text;
    switch (step) {
    case GroupStep: text = tr("Order by Group"); break;
    case LayerStep: text = tr("Order by Layer"); break;
    case PriorityStep: text = tr("Order by Priority"); break;
    default: break; // an unknown step gets a row without text
    }
    auto *item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, step);
    lwOpts->addItem(item);
}

// Expects an empty step list. A step whose place is outside 0 to 2, such as -1, is left out: layer
// 0, group -1, priority 1 gives {LayerStep, PriorityStep}. Each step enters at most once, since
// its place can equal only one value of the loop. Gaps and shared places vanish on the next store:
// layer 0 and group 0 are written back as 0 and 1.
void OptimizationSettingsDialog2::loadFrom(const OptimizeSettings &s)
{
    // Steps by place; two steps on one place come layer, group, priority.
    for (int place = 0; place < 3; ++place) {
        if (s.byLayer == place)
            m_steps.append(LayerStep);
        if (s.byGroup == place)
            m_steps.append(GroupStep);
        if (s.byPriority == place)
            m_steps.append(PriorityStep);
    }
    for (int step : std::as_const(m_steps))
        appendStepRow(step);

    cbInnerToOuter->setChecked(s.innerToOuter);
    cbByDirection->setChecked(s.byDirection);
    cbReduceTravel->setChecked(s.reduceTravel);
    cbReduceDirectionChanges->setChecked(s.reduceDirChanges);
    cbChooseBestStart->setChecked(s.optimalEntryPoint);
    cbChooseCorners->setChecked(s.chooseCorners);
    cbChooseBestDirection->setChecked(s.allowReverse);
    cbRemoveOverlaps->setChecked(s.removeOverlaps);
    sbOverlapDist->setValue(s.overlapDist);

    // Enabled states are set here directly, not left to the slots, because setChecked emits
    // nothing when a box already has that state. On the first load a false byDirection would
    // otherwise leave the radio buttons enabled.
    cbChooseCorners->setEnabled(s.optimalEntryPoint);
    QRadioButton *const radios[] = {rbTopDown, rbBottomUp, rbLeftToRight, rbRightToLeft};
    // The check guards the array index; a value outside 0 to 3 leaves the current radio choice
    // alone.
    if (s.whichDirection >= 0 && s.whichDirection < 4)
        radios[s.whichDirection]->setChecked(true);
    for (QRadioButton *radio : radios)
        radio->setEnabled(s.byDirection);
    lblOverlapDist->setEnabled(s.removeOverlaps);
    sbOverlapDist->setEnabled(s.removeOverlaps);

    // Last, so that its rule applies to the values just loaded.
    cbHideBacklash->setChecked(s.hideBacklash);
}

// The reverse of loadFrom. A step's index in the list is its place, and indexOf gives -1 for a
// step that is not listed, which loadFrom reads as absent. Values of disabled controls are stored
// too.
void OptimizationSettingsDialog2::storeInto(OptimizeSettings &s) const
{
    s.byLayer = int32_t(m_steps.indexOf(LayerStep));
    s.byGroup = int32_t(m_steps.indexOf(GroupStep));
    s.byPriority = int32_t(m_steps.indexOf(PriorityStep));
    s.innerToOuter = cbInnerToOuter->isChecked();
    s.byDirection = cbByDirection->isChecked();
    s.reduceTravel = cbReduceTravel->isChecked();
    s.hideBacklash = cbHideBacklash->isChecked();
    s.reduceDirChanges = cbReduceDirectionChanges->isChecked();
    s.optimalEntryPoint = cbChooseBestStart->isChecked();
    s.chooseCorners = cbChooseCorners->isChecked();
    s.allowReverse = cbChooseBestDirection->isChecked();
    s.removeOverlaps = cbRemoveOverlaps->isChecked();
    s.overlapDist = float(sbOverlapDist->value());
    // With no radio button checked the record keeps the direction it had.
    if (rbTopDown->isChecked())
        s.whichDirection = 0;
    else if (rbBottomUp->isChecked())
        s.whichDirection = 1;
    else if (rbLeftToRight->isChecked())
        s.whichDirection = 2;
    else if (rbRightToLeft->isChecked())
        s.whichDirection = 3;
}

// Keeps each step in the list at most once. With {LayerStep, PriorityStep}, pressing Order by
// Priority finds index 1 and gives {PriorityStep, LayerStep}, while pressing Order by Group
// appends GroupStep as the third.
void OptimizationSettingsDialog2::addStep(int step)
{
    const qsizetype at = m_steps.indexOf(step);
    if (at < 0) {
        m_steps.append(step);
        appendStepRow(step);
        return;
    }
    // Pressed again: the step moves to the front, its row with it.
    m_steps.move(at, 0);
    // takeItem runs before insertItem and hands over ownership, so the same item is reused and the
    // index still refers to the old row order.
    lwOpts->insertItem(0, lwOpts->takeItem(int(at)));
}

// Runs after OK. The program-wide switch goes to the preferences even when no document is open;
// the ordering needs a document.
void OptimizationSettingsDialog2::on_OptimizationSettingsDialog2_accepted()
{
    AppPrefs *prefs = appState().prefs;
    if (prefs)
        prefs->optimizeCuts = cbEnableOptimizing->isChecked();
    ProjectDocument *doc = appState().document;
    if (!doc)
        return;
    OptimizeSettings &record = doc->optimizeSettings;
    OptimizeSettings before;
    // A default record stands in when there are no preferences, so the forcing reference is valid
    // in either case. It has to live as long as that reference.
    const AppPrefs noPrefs;
    const AppPrefs &forcing = prefs ? *prefs : noPrefs;
    // The snapshot must be taken before storeInto, which edits the document's record in place;
    // afterwards there would be nothing to compare with.
    copyJobSettings(before, record, forcing);
    storeInto(record);
    // The event goes out only if the comparison finds a difference, so confirming an unchanged
    // form need not disturb its listeners.
    if (!sameJobSettings(before, record, forcing))
        LaserEvent::send(ShapesAddedOrRemoved);
}

void OptimizationSettingsDialog2::on_pbOrderByGroup_clicked()
{
    addStep(GroupStep);
}

void OptimizationSettingsDialog2::on_pbOrderByLayer_clicked()
{
    addStep(LayerStep);
}

void OptimizationSettingsDialog2::on_pbOrderByPriority_clicked()
{
    addStep(PriorityStep);
}

// With no current row currentRow gives -1 and nothing happens. A removed step is stored as -1 on
// OK and can be added again with its button.
void OptimizationSettingsDialog2::on_pbRemove_clicked()
{
    const int row = lwOpts->currentRow();
    if (row < 0 || row >= m_steps.size())
        return;
    // takeItem gives up ownership, so the item is deleted here. The row was read beforehand
    // because taking an item can change the current row, and m_steps needs the same index.
    delete lwOpts->takeItem(row);
    m_steps.removeAt(row);
}

// Only the enabled state follows the box; the chosen direction stays checked and is still stored.
void OptimizationSettingsDialog2::on_cbByDirection_stateChanged(int state)
{
    for (QRadioButton *radio : {rbTopDown, rbBottomUp, rbLeftToRight, rbRightToLeft})
        radio->setEnabled(state != Qt::Unchecked);
}

void OptimizationSettingsDialog2::on_cbChooseBestStart_stateChanged(int state)
{
    cbChooseCorners->setEnabled(state != Qt::Unchecked);
}

// Takes effect at once, so a later Cancel does not undo it. The document is not touched; without
// preferences the click does nothing.
void OptimizationSettingsDialog2::on_pbSetAsDefaults_clicked()
{
    if (AppPrefs *prefs = appState().prefs)
        storeInto(prefs->optimize);
}

// Changes the form only; the document follows on OK. A plain click loads the saved defaults, a
// click with Shift held the fixed set below. Neither alters cbEnableOptimizing.
void OptimizationSettingsDialog2::on_pbResetToDefaults_clicked()
{
    clearSteps();
    const AppPrefs *prefs = appState().prefs;
    if (!(heldKeyboardModifiers() & Qt::ShiftModifier)) {
        loadFrom(prefs ? prefs->optimize : builtInDefaults());
    } else {
        // Set without loadFrom, so the rows must be built here as well. Stored, this order gives
        // layer 0, priority 1 and group -1.
        m_steps = {LayerStep, PriorityStep};
        for (int step : std::as_const(m_steps))
            appendStepRow(step);
        cbInnerToOuter->setChecked(true);
        cbReduceTravel->setChecked(true);
        cbChooseBestDirection->setChecked(true);
        for (QCheckBox *box : {cbByDirection, cbReduceDirectionChanges, cbChooseBestStart, cbChooseCorners,
                               cbRemoveOverlaps, cbHideBacklash})
            box->setChecked(false);
        sbOverlapDist->setValue(0.025);
        rbTopDown->setChecked(true);
    }
    // Covers both branches, and also the case where cbRemoveOverlaps did not change and so its
    // slot did not run.
    lblOverlapDist->setEnabled(cbRemoveOverlaps->isChecked());
    sbOverlapDist->setEnabled(cbRemoveOverlaps->isChecked());
}

// Hiding backlash forces four other options on and locks them. Turning it off unlocks them but
// leaves them checked; their earlier values are not kept.
void OptimizationSettingsDialog2::on_cbHideBacklash_stateChanged(int state)
{
    const QList<QCheckBox *> implied = {cbReduceTravel, cbChooseBestStart, cbChooseCorners, cbChooseBestDirection};
    const bool hide = state == Qt::Checked;
    if (hide) {
        for (QCheckBox *box : implied)
            box->setChecked(true);
    }
    // Must follow the checking above: checking cbChooseBestStart runs its own slot, which enables
    // cbChooseCorners. Locking first would leave that box open to editing.
    for (QCheckBox *box : implied)
        box->setEnabled(!hide);
}

void OptimizationSettingsDialog2::on_cbRemoveOverlaps_stateChanged(int state)
{
    lblOverlapDist->setEnabled(state != Qt::Unchecked);
    sbOverlapDist->setEnabled(state != Qt::Unchecked);
}

// Disabling a group box disables its children too, and Qt remembers which of them were disabled
// individually, so the distance field stays grey after switching back on if overlaps are not
// removed. The OK and Cancel buttons are left out, so that the switch itself can still be saved.
void OptimizationSettingsDialog2::on_cbEnableOptimizing_stateChanged(int state)
{
    const bool on = state != Qt::Unchecked;
    // The list type is spelled out because the pointers have different classes and the element
    // type could not be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{grpOrders, grpFlags, pbResetToDefaults, pbSetAsDefaults})
        w->setEnabled(on);
}

void OptimizationSettingsDialog2::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        if (Core_Docs *docs = coreDocs())
            docs->openTopic(QStringLiteral("Optimization"));
        // F1 is used up here even when there is no help object.
        return;
    }
    // Other keys must reach the base class, which handles Escape and Enter for the dialog.
    QDialog::keyPressEvent(event);
}

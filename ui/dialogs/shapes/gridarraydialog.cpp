// The grid array dialog: the form, the live preview, the counts that fit a
// total size, the spacing-mode conversions and the owner's clean-up.

#include "ui/dialogs/shapes/gridarraydialog.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arraybuilder.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/shapes/arraypreview.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace {

// Keeps a live preview of a grid of copies in the document while the user edits counts, spacing
// and options. currentSettings points at the dialog's own settings for flat copies or at
// arrayShape's settings for a virtual array, with isVirtual telling which. prepare runs on show
// and on a mode switch to supply sources and their bounds; updateArray then drops the old preview,
// reads the controls and builds the next. OK leaves the preview shapes in place, and the
// destructor clears whatever the dialog still holds, so shapes meant to stay must be taken from it
// first.
constexpr int kMaxCount = 200;
constexpr double kLengthLimit = 3000.0; // mm, either way

// Looked up on every call instead of being stored, so a document that has gone or been replaced is
// noticed; the destructor depends on this. The result can be null.
ProjectDocument *document()
{
    return appState().document;
}

// Displayed lengths are millimetres times this factor, and reading a control divides by it: with a
// factor of 0.1, 50 mm shows as 5.
float lengthFactor()
{
    return appState().uiUnits.lengthFactor;
}

// Range and decimals are set before the value because setValue clamps and rounds to them. The
// limits are plain millimetres here; prepare sets up these boxes again for the user's units on the
// first show.
QDoubleSpinBox *lengthBox(QWidget *parent, const char *name, double value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(-kLengthLimit, kLengthLimit);
    box->setDecimals(3);
    box->setValue(value);
    return box;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text, bool checked = false)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    return box;
}

QRadioButton *radio(QWidget *parent, const char *name, const QString &text, bool checked)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setChecked(checked);
    return button;
}

} // namespace

// With an array given, the dialog edits that one in place and stores its settings in
// savedSettings. Without one it makes a temporary array and puts it in the document straight away,
// ready for virtual mode; deleteTempArray removes it again. The selection is captured before that,
// to serve as the sources.
GridArrayDialog::GridArrayDialog(QWidget *parent, bool virtualStart, ArrayShape *array)
    : QDialog(parent), m_originalSelection(currentSelection()), m_document(document())
{
    buildForm();
    if (array) {
        arrayShape = editedArray = array;
        savedSettings = array->settings;
        isEditing = true;
    } else {
        arrayShape = new ArrayShape;
        if (const AppPrefs *prefs = appState().prefs) {
            arrayShape->mirrorXMemory = prefs->mirrorX ? 1 : 0;
            arrayShape->mirrorYMemory = prefs->mirrorY ? 1 : 0;
        }
        if (ProjectDocument *doc = document())
            doc->addShape(arrayShape, true);
    }
    isVirtual = virtualStart;
    cbVirtualArray->setChecked(virtualStart);
    currentSettings = isVirtual ? &arrayShape->settings : &settings;
    // Connected last, so the starting values set so far cause no rebuild while sources and bounds
    // are still unset.
    connectControls();
}

GridArrayDialog::~GridArrayDialog()
{
    // Only pointers are dropped on this path: clearPreview and deleteTempArray would work on
    // shapes that no longer exist.
    if (document() != m_document) {
        // A window torn down with the dialog open deletes the document
        // first; the preview's shapes went with it.
        settings.copies.clear();
        arrayShape = nullptr;
        m_standIn = nullptr;
        return;
    }
    // Runs before the array is deleted, since in virtual mode the copies are reached through
    // arrayShape. An edited array belongs to the document and is not deleted here.
    clearPreview();
    if (!isEditing)
        deleteTempArray();
}

// Lays out the controls with provisional values; prepare loads the real ones on the first show.
// Apart from the button box, nothing is connected here.
void GridArrayDialog::buildForm()
{
    setObjectName(QStringLiteral("GridArrayDialog"));
    setWindowTitle(tr("Create Grid Array"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/grid-three-up-128.png")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(467, 484);

    auto *outer = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    outer->addLayout(groups);

    gbHorizontal = new QGroupBox(tr("Horizontal"), this);
    gbHorizontal->setObjectName(QStringLiteral("gbHorizontal"));
    auto *h = new QGridLayout(gbHorizontal);
    sbCols = new QSpinBox(gbHorizontal);
    sbCols->setObjectName(QStringLiteral("sbCols"));
    sbCols->setRange(1, kMaxCount);
    sbCols->setValue(1);
    sbColSpacing = lengthBox(gbHorizontal, "sbColSpacing", 5.0);
    sbTotalWidth = new QDoubleSpinBox(gbHorizontal);
    sbTotalWidth->setObjectName(QStringLiteral("sbTotalWidth"));
    sbTotalWidth->setRange(1.0, 10000.0);
    sbTotalWidth->setDecimals(1);
    sbTotalWidth->setValue(5.0);
    sbTotalWidth->setToolTip(tr("Enter a total width to compute the number of columns that fit. The count is "
                                "computed once; a virtual array does not keep this width."));
    sbColShift = lengthBox(gbHorizontal, "sbColShift", 0.0);
    // Radio buttons exclude each other within one parent, so giving this pair the group box as
    // parent keeps it independent of the row pair.
    rbColSpaceCenters = radio(gbHorizontal, "rbColSpaceCenters", tr("Distance from Center to Center"), false);
    rbColSpaceEdges = radio(gbHorizontal, "rbColSpaceEdges", tr("Padding Between Edges"), true);
    cbColReverse = checkBox(gbHorizontal, "cbColReverse", tr("Reverse Direction"));
    cbColShiftHalf = checkBox(gbHorizontal, "cbColShiftHalf", tr("Shift by Half"));
    cbColMirrorAltsX = checkBox(gbHorizontal, "cbColMirrorAltsX", tr("Mirror Alternate Cols in X"));
    cbColMirrorAltsY = checkBox(gbHorizontal, "cbColMirrorAltsY", tr("Mirror Alternate Cols in Y"));
    int row = 0;
    h->addWidget(new QLabel(tr("X Columns"), gbHorizontal), row, 0);
    h->addWidget(sbCols, row++, 1);
    h->addWidget(new QLabel(tr("X Spacing"), gbHorizontal), row, 0);
    h->addWidget(sbColSpacing, row++, 1);
    h->addWidget(new QLabel(tr("Total Width"), gbHorizontal), row, 0);
    h->addWidget(sbTotalWidth, row++, 1);
    h->addWidget(new QLabel(tr("X Column Shift"), gbHorizontal), row, 0);
    h->addWidget(sbColShift, row++, 1);
    for (QWidget *w : std::initializer_list<QWidget *>{rbColSpaceCenters, rbColSpaceEdges, cbColReverse,
                                                       cbColShiftHalf, cbColMirrorAltsX, cbColMirrorAltsY})
        h->addWidget(w, row++, 0, 1, 2);
    groups->addWidget(gbHorizontal);

    gbVertical = new QGroupBox(tr("Vertical"), this);
    gbVertical->setObjectName(QStringLiteral("gbVertical"));
    auto *v = new QGridLayout(gbVertical);
    sbRows = new QSpinBox(gbVertical);
    sbRows->setObjectName(QStringLiteral("sbRows"));
    sbRows->setRange(1, kMaxCount);
    sbRows->setValue(1);
    sbRowSpacing = lengthBox(gbVertical, "sbRowSpacing", 5.0);
    sbTotalHeight = new QDoubleSpinBox(gbVertical);
    sbTotalHeight->setObjectName(QStringLiteral("sbTotalHeight"));
    sbTotalHeight->setRange(0.0, 100000.0);
    sbTotalHeight->setDecimals(2);
    sbTotalHeight->setValue(5.0);
    sbTotalHeight->setToolTip(tr("Enter a total height to compute the number of rows that fit. The count is "
                                 "computed once; a virtual array does not keep this height."));
    sbRowShift = lengthBox(gbVertical, "sbRowShift", 0.0);
    rbRowSpaceCenters = radio(gbVertical, "rbRowSpaceCenters", tr("Distance from Center to Center"), false);
    rbRowSpaceEdges = radio(gbVertical, "rbRowSpaceEdges", tr("Padding Between Edges"), true);
    cbRowReverse = checkBox(gbVertical, "cbRowReverse", tr("Reverse Direction"));
    cbRowShiftHalf = checkBox(gbVertical, "cbRowShiftHalf", tr("Shift by Half"));
    cbRowMirrorAltsX = checkBox(gbVertical, "cbRowMirrorAltsX", tr("Mirror Alternate Rows in X"));
    cbRowMirrorAltsY = checkBox(gbVertical, "cbRowMirrorAltsY", tr("Mirror Alternate Rows in Y"));
    row = 0;
    v->addWidget(new QLabel(tr("Y Rows"), gbVertical), row, 0);
    v->addWidget(sbRows, row++, 1);
    v->addWidget(new QLabel(tr("Y Spacing"), gbVertical), row, 0);
    v->addWidget(sbRowSpacing, row++, 1);
    v->addWidget(new QLabel(tr("Total Height"), gbVertical), row, 0);
    v->addWidget(sbTotalHeight, row++, 1);
    v->addWidget(new QLabel(tr("Y Row Shift"), gbVertical), row, 0);
    v->addWidget(sbRowShift, row++, 1);
    for (QWidget *w : std::initializer_list<QWidget *>{rbRowSpaceCenters, rbRowSpaceEdges, cbRowReverse,
                                                       cbRowShiftHalf, cbRowMirrorAltsX, cbRowMirrorAltsY})
        v->addWidget(w, row++, 0, 1, 2);
    groups->addWidget(gbVertical);

    auto *options = new QGridLayout;
    outer->addLayout(options);
    cbIncVariableText = checkBox(this, "cbIncVariableText", tr("Auto-Increment Variable Text"), true);
    sbVariableInc = new QSpinBox(this);
    sbVariableInc->setObjectName(QStringLiteral("sbVariableInc"));
    sbVariableInc->setRange(1, 100);
    sbVariableInc->setToolTip(tr("Amount to increment variable text by for each copy"));
    cbRandomOrientation = checkBox(this, "cbRandomOrientation", tr("Random Orientation"));
    sbRandomSeed = new QSpinBox(this);
    sbRandomSeed->setObjectName(QStringLiteral("sbRandomSeed"));
    sbRandomSeed->setRange(0, 32767);
    // A holder of its own lets prepare hide the option together with its layout space when
    // showCopyOperations is off.
    wdg_CopyOpsHolder = new QWidget(this);
    wdg_CopyOpsHolder->setObjectName(QStringLiteral("wdg_CopyOpsHolder"));
    auto *copyOps = new QHBoxLayout(wdg_CopyOpsHolder);
    copyOps->setContentsMargins(0, 0, 0, 0);
    cbCopyOperations = checkBox(wdg_CopyOpsHolder, "cbCopyOperations", tr("Copy Assigned Operations"), true);
    copyOps->addWidget(cbCopyOperations);
    cbVirtualArray = checkBox(this, "cbVirtualArray", tr("Create Virtual Array"));
    cbSelectResults = checkBox(this, "cbSelectResults", tr("Select Results"), true);
    cbGroupResults = checkBox(this, "cbGroupResults", tr("Group Results"), true);
    options->addWidget(cbIncVariableText, 0, 0);
    options->addWidget(sbVariableInc, 0, 1);
    options->addWidget(cbRandomOrientation, 1, 0);
    options->addWidget(sbRandomSeed, 1, 1);
    options->addWidget(wdg_CopyOpsHolder, 2, 0, 1, 2);
    options->addWidget(cbVirtualArray, 3, 0);
    options->addWidget(cbSelectResults, 4, 0);
    options->addWidget(cbGroupResults, 4, 1);

    lblTotalSize = new QLabel(this);
    lblTotalSize->setObjectName(QStringLiteral("lblTotalSize"));
    outer->addWidget(lblTotalSize);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &GridArrayDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// valueChanged and stateChanged also fire when code sets a control, which is why suspendUpdates
// and the signal blockers exist. clicked comes only from the user or an explicit click, so
// setChecked on those controls runs nothing.
void GridArrayDialog::connectControls()
{
    const auto rebuild = [this] { updateArray(); };
    for (QSpinBox *box : {sbCols, sbRows, sbVariableInc, sbRandomSeed})
        connect(box, &QSpinBox::valueChanged, this, rebuild);
    for (QDoubleSpinBox *box : {sbColSpacing, sbRowSpacing, sbColShift, sbRowShift})
        connect(box, &QDoubleSpinBox::valueChanged, this, rebuild);
    // A total size is turned into counts first; the rebuild follows from there.
    for (QDoubleSpinBox *box : {sbTotalWidth, sbTotalHeight})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { countsFromTotalSize(); });
    for (QCheckBox *box : {cbColReverse, cbColMirrorAltsX, cbColMirrorAltsY, cbRowReverse, cbRowMirrorAltsX,
                           cbRowMirrorAltsY, cbCopyOperations})
        connect(box, &QCheckBox::clicked, this, rebuild);
    // Clicking a button that is already on reports true again, and the mode setter ignores a mode
    // that has not changed.
    connect(rbColSpaceCenters, &QRadioButton::clicked, this, [this](bool on) { setColumnSpacingMode(on); });
    connect(rbColSpaceEdges, &QRadioButton::clicked, this, [this](bool on) { setColumnSpacingMode(!on); });
    connect(rbRowSpaceCenters, &QRadioButton::clicked, this, [this](bool on) { setRowSpacingMode(on); });
    connect(rbRowSpaceEdges, &QRadioButton::clicked, this, [this](bool on) { setRowSpacingMode(!on); });
    connect(cbIncVariableText, &QCheckBox::clicked, this, &GridArrayDialog::on_cbIncVariableText_clicked);
    // stateChanged is used so that the shift and seed fields are also enabled or disabled when
    // prepare restores these boxes; the rebuild in the slots is held back by suspendUpdates at
    // that time.
    connect(cbColShiftHalf, &QCheckBox::stateChanged, this, &GridArrayDialog::on_cbColShiftHalf_stateChanged);
    connect(cbRowShiftHalf, &QCheckBox::stateChanged, this, &GridArrayDialog::on_cbRowShiftHalf_stateChanged);
    connect(cbRandomOrientation, &QCheckBox::stateChanged, this,
            &GridArrayDialog::on_cbRandomOrientation_stateChanged);
    connect(cbVirtualArray, &QCheckBox::clicked, this, &GridArrayDialog::on_cbVirtualArray_clicked);
}

void GridArrayDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window shown again after being hidden keeps its controls.
    const bool first = !m_shown;
    m_shown = true;
    // Sources and bounds have to be in place before the rebuild. On a later show they are read
    // again, while the controls stay as the user left them.
    prepare(first);
    updateArray();
}

// Looks where the current mode takes its shapes from. arrayShape can be null once it has been
// released, which counts as having none.
bool GridArrayDialog::hasSources() const
{
    if (isVirtual)
        return arrayShape && !arrayShape->sources.isEmpty();
    return !settings.generatorSources.isEmpty();
}

// Picks the settings and sources for the current mode and measures them into sourceBounds. On the
// first show it also loads the controls, from the preferences for a new array or from the settings
// of an edited one. Without sources it returns early and leaves bounds and controls as they were.
void GridArrayDialog::prepare(bool firstShow)
{
    const AppPrefs *prefs = appState().prefs;
    wdg_CopyOpsHolder->setVisible(showCopyOperations);
    cbCopyOperations->setVisible(showCopyOperations);
    // For a new array the stored preference replaces the virtualStart given to the constructor.
    if (firstShow && !isEditing && prefs)
        cbVirtualArray->setChecked(prefs->gridArrayCreateVirtual);
    isVirtual = cbVirtualArray->isChecked();

    QList<Shape *> sources;
    if (isVirtual) {
        if (!arrayShape)
            return;
        currentSettings = &arrayShape->settings;
        // The selection is handed over only while the array has no sources, so switching modes
        // back and forth does not add it twice.
        if (!isEditing && arrayShape->sources.isEmpty())
            arrayShape->addSourceShapes(m_originalSelection);
        if (arrayShape->sources.isEmpty())
            return;
        arrayShape->regenerate(true);
        sources = arrayShape->sourceShapes();
    } else {
        currentSettings = &settings;
        settings.mirrorXMemory = prefs && prefs->mirrorX ? 1 : 0;
        settings.mirrorYMemory = prefs && prefs->mirrorY ? 1 : 0;
        // Flat copies of an edited array come from that array's own sources, not from what was
        // selected when the dialog opened.
        settings.generatorSources = isEditing ? editedArray->sourceShapes() : m_originalSelection;
        if (settings.generatorSources.isEmpty())
            return;
        sources = settings.generatorSources;
    }
    // Measured from the sources alone, without copies; the fit to a total size and the spacing
    // conversions both rely on this.
    sourceBounds = boundsOfShapes(sources);

    if (!firstShow)
        return;
    const Units &units = appState().uiUnits;
    const float f = lengthFactor();
    for (QDoubleSpinBox *box : {sbColSpacing, sbRowSpacing, sbColShift, sbRowShift})
        units.setupLengthSpinBox(box, -kLengthLimit, kLengthLimit, 1.0, 3);

    // Each setter below may emit a change signal. The flag stops those from rebuilding the preview
    // once per control with the form half loaded.
    suspendUpdates = true;
    if (!isEditing && prefs) {
        // These mirror the radio buttons and are set directly, so no conversion runs: the stored
        // spacing is already in the stored mode.
        columnCenters = prefs->gridArrayBetweenCentersX ? 1 : 0;
        rowCenters = prefs->gridArrayBetweenCentersY ? 1 : 0;
        rbColSpaceCenters->setChecked(columnCenters != 0);
        rbColSpaceEdges->setChecked(columnCenters == 0);
        rbRowSpaceCenters->setChecked(rowCenters != 0);
        rbRowSpaceEdges->setChecked(rowCenters == 0);
        sbColSpacing->setValue(prefs->gridArrayXSpace * f);
        sbRowSpacing->setValue(prefs->gridArrayYSpace * f);
        cbColReverse->setChecked(prefs->gridArrayXReverse);
        cbRowReverse->setChecked(prefs->gridArrayYReverse);
        cbColShiftHalf->setChecked(prefs->gridArrayXShiftByHalf);
        cbRowShiftHalf->setChecked(prefs->gridArrayYShiftByHalf);
        cbRandomOrientation->setChecked(prefs->gridArrayRandomOrientation);
        sbRandomSeed->setValue(prefs->gridArrayRandomSeed);
        cbSelectResults->setChecked(prefs->gridArraySelectResults);
        cbGroupResults->setChecked(prefs->gridArrayGroupResults);
        // Shifts are not among the stored preferences, so a new array starts without any.
        sbColShift->setValue(0.0);
        sbRowShift->setValue(0.0);
    } else if (isEditing) {
        // This refers to the same settings updateArray writes to. A rebuild in the middle of this
        // block would overwrite fields not yet read with old control values.
        const GridArraySettings &s = *currentSettings;
        sbCols->setValue(s.numCols);
        sbRows->setValue(s.numRows);
        sbColSpacing->setValue(s.colSpace * f);
        sbRowSpacing->setValue(s.rowSpace * f);
        sbColShift->setValue(s.colShift * f);
        sbRowShift->setValue(s.rowShift * f);
        columnCenters = s.colSpaceFromCenter ? 1 : 0;
        rowCenters = s.rowSpaceFromCenter ? 1 : 0;
        rbColSpaceCenters->setChecked(s.colSpaceFromCenter);
        rbColSpaceEdges->setChecked(!s.colSpaceFromCenter);
        rbRowSpaceCenters->setChecked(s.rowSpaceFromCenter);
        rbRowSpaceEdges->setChecked(!s.rowSpaceFromCenter);
        cbColReverse->setChecked(s.colReverseDir);
        cbRowReverse->setChecked(s.rowReverseDir);
        cbColMirrorAltsX->setChecked(s.colXMirror);
        cbColMirrorAltsY->setChecked(s.colYMirror);
        cbRowMirrorAltsX->setChecked(s.rowXMirror);
        cbRowMirrorAltsY->setChecked(s.rowYMirror);
        cbColShiftHalf->setChecked(s.colShiftByHalf);
        cbRowShiftHalf->setChecked(s.rowShiftByHalf);
        cbIncVariableText->setChecked(s.incVariableText);
        sbVariableInc->setValue(s.incAmount);
        cbRandomOrientation->setChecked(s.randomRotation);
        sbRandomSeed->setValue(s.randomSeed);
        // Both options concern newly made results, so they are hidden while editing, and accept
        // does not store them then.
        cbSelectResults->hide();
        cbGroupResults->hide();
        if (prefs) {
            cbSelectResults->setChecked(prefs->gridArraySelectResults);
            cbGroupResults->setChecked(prefs->gridArrayGroupResults);
        }
    }
    suspendUpdates = false;
}

// Builds the preview anew on each change instead of adjusting it: the old one goes, the controls
// are copied into currentSettings in millimetres, the copies are made, and the totals and the
// canvas follow. While suspendUpdates is set it does nothing.
void GridArrayDialog::updateArray()
{
    if (suspendUpdates)
        return;
    // Comes before the check for sources, so a preview does not linger once they are gone.
    clearPreview();
    if (!hasSources())
        return;

    const float f = lengthFactor();
    GridArraySettings &s = *currentSettings;
    s.numCols = sbCols->value();
    s.numRows = sbRows->value();
    s.colSpace = float(sbColSpacing->value() / f);
    s.rowSpace = float(sbRowSpacing->value() / f);
    s.colShift = float(sbColShift->value() / f);
    s.rowShift = float(sbRowShift->value() / f);
    s.colSpaceFromCenter = rbColSpaceCenters->isChecked();
    s.rowSpaceFromCenter = rbRowSpaceCenters->isChecked();
    s.colReverseDir = cbColReverse->isChecked();
    s.rowReverseDir = cbRowReverse->isChecked();
    s.colXMirror = cbColMirrorAltsX->isChecked();
    s.rowXMirror = cbRowMirrorAltsX->isChecked();
    s.colYMirror = cbColMirrorAltsY->isChecked();
    s.rowYMirror = cbRowMirrorAltsY->isChecked();
    s.colShiftByHalf = cbColShiftHalf->isChecked();
    s.rowShiftByHalf = cbRowShiftHalf->isChecked();
    s.randomRotation = cbRandomOrientation->isChecked();
    s.copyOperations = cbCopyOperations->isChecked();
    s.incVariableText = cbIncVariableText->isChecked();
    s.incAmount = sbVariableInc->value();
    s.randomSeed = sbRandomSeed->value();

    Rect2 result;
    try {
        if (isVirtual) {
            arrayShape->markChanged();
            arrayShape->invalidate();
            arrayShape->notifyDependents();
            arrayShape->regenerate(true);
            // A virtual array reports its own extent, while the flat path has to add up the boxes
            // of its copies.
            result = arrayShape->bounds();
        } else {
            result = previewFlat();
        }
    } catch (const std::bad_alloc &) {
        // What was made goes; the dialog stays, and OK says it cannot.
        clearPreview();
        lblTotalSize->setText(tr("Not enough memory to preview this array"));
        LaserEvent::send(RepaintCanvas);
        return;
    }

    // Shows the size actually reached. Without the blockers, setting these boxes would run
    // countsFromTotalSize and change the counts the user just entered.
    if (updateTotals) {
        const QSignalBlocker width(sbTotalWidth);
        const QSignalBlocker height(sbTotalHeight);
        sbTotalWidth->setValue(result.width * f);
        sbTotalHeight->setValue(result.height * f);
    }
    const QLocale locale = QLocale::system();
    // The count is of grid cells including the original: 3 columns by 4 rows show 12, however many
    // shapes are selected.
    lblTotalSize->setText(tr("Total Size: %1 %3 x %2 %3  (Count: %4)")
                              .arg(locale.toString(double(result.width * f), 'g', 6),
                                   locale.toString(double(result.height * f), 'g', 6),
                                   appState().uiUnits.lengthAbbrev,
                                   QString::number(sbCols->value() * sbRows->value())));
    LaserEvent::send(RepaintCanvas);
}

Rect2 GridArrayDialog::previewFlat()
{
    Rect2 result = sourceBounds;
    ProjectDocument *doc = document();
    if (ArrayBuilder::copyCount(settings, false) > arraypreview::kMaxPreviewShapes) {
        if (!ArrayShape::computeCopies(settings))
            return result;
        QList<Matrix2> placements;
        // The first cell is where the originals already lie, so it gets no box: 3 columns by 2
        // rows give 5 boxes.
        for (qsizetype r = 0; r < settings.placements.size(); ++r)
            for (qsizetype c = 0; c < settings.placements[r].size(); ++c)
                if (r != 0 || c != 0)
                    placements.append(settings.placements[r][c]);
        // constFirst needs a list that is not empty; updateArray has checked that through
        // hasSources.
        const Shape *first = settings.generatorSources.constFirst();
        addStandIn(arraypreview::standIn(placements, sourceBounds, first ? first->layer : nullptr));
        result.unite(m_standIn->bounds());
        return result;
    }
    ArrayBuilder::rebuild(settings, false);
    // The copies are in the document as well as in settings.copies, and clearPreview uses that
    // list to take them out again.
    for (Shape *copy : std::as_const(settings.copies)) {
        if (doc)
            doc->addShape(copy, true);
        result.unite(copy->bounds());
    }
    return result;
}

void GridArrayDialog::addStandIn(PathShape *standIn)
{
    // Stored before it is added, so that if adding runs out of memory, clearPreview can still find
    // and delete it.
    m_standIn = standIn;
    if (ProjectDocument *doc = document())
        doc->addShape(m_standIn, true);
}

// Works out how many copies of sourceSize go into total, with all lengths in one unit. The answer
// lies between 1 and kMaxCount, and is 1 when the source has no size or is already as large as the
// total.
int GridArrayDialog::countForTotal(float total, float spacing, float sourceSize, bool centres)
{
    const float W = total;
    const float s = spacing;
    const float a = std::fabs(s);
    const float w = sourceSize;
    if (w == 0.0f || w >= W)
        return 1;
    float r = 1.0f;
    if (centres) {
        if (w + s > W || a == 0.0f)
            return 1;
        // The first copy takes w and each further one a. With W = 100, w = 10 and a spacing of 20,
        // floor(110 / 20) is 5, and four steps of 20 plus 10 cover 90.
        r = std::floor((a + W - w) / a);
    } else if (s >= 0.0f) {
        // n copies with n - 1 gaps need n * w + (n - 1) * s. With W = 100, w = 10 and s = 5,
        // floor(105 / 15) is 7, which fills exactly 100.
        r = std::floor((a + W) / (w + a));
    } else if (2.0f * w >= a) {
        // Negative padding makes neighbours overlap. With W = 100, w = 10 and s = -5, floor(95 /
        // 5) is 19: eighteen steps of 5 plus 10 make 100.
        r = std::floor((s + W) / (w + s));
        if (a > w)
            r -= 2.0f;
        r = std::fabs(r);
    } else {
        r = std::fabs(std::floor((a - 2.0f * w + W) / (w - W)));
    }
    // Copies stacked exactly on each other divide by zero: as many as the
    // boxes allow.
    if (!std::isfinite(r))
        return kMaxCount;
    // Clamped while still a float, so a very large quotient cannot overflow the int; 250 becomes
    // 200.
    return int(std::clamp(r, 1.0f, float(kMaxCount)));
}

// Turns the typed total width and height into column and row counts, using the current spacing,
// shifts and spacing mode, then rebuilds once.
void GridArrayDialog::countsFromTotalSize()
{
    const float f = lengthFactor();
    const float colShift = float(sbColShift->value() / f);
    const float rowShift = float(sbRowShift->value() / f);
    float width = float(sbTotalWidth->value() / f);
    // A row shift moves rows sideways, so it takes from the width, and a column shift takes from
    // the height. A width of 100 with a row shift of 10 leaves 90; sources 10 wide with 5 padding
    // then give 6 columns.
    if (rowShift > 0.0f)
        width -= rowShift;
    float height = float(sbTotalHeight->value() / f);
    if (colShift > 0.0f)
        height -= colShift;
    const int cols = countForTotal(width, float(sbColSpacing->value() / f), sourceBounds.width,
                                   rbColSpaceCenters->isChecked());
    const int rows = countForTotal(height, float(sbRowSpacing->value() / f), sourceBounds.height,
                                   rbRowSpaceCenters->isChecked());
    {
        // With signals blocked, both counts are in place before the single rebuild below;
        // otherwise the first would trigger one with the other still old.
        const QSignalBlocker c(sbCols);
        const QSignalBlocker r(sbRows);
        sbCols->setValue(cols);
        sbRows->setValue(rows);
    }
    // Keeps updateArray from replacing the number being typed with the size the whole copies
    // reach: a typed 100 stays 100 when they cover only 95.
    updateTotals = false;
    updateArray();
    updateTotals = true;
}

// Rewrites the spacing so that the grid keeps its layout when its meaning changes. Centre distance
// is padding plus source width: padding 5 with sources 20 wide becomes 25, and switching back
// gives 5.
void GridArrayDialog::setColumnSpacingMode(bool centres)
{
    // Without this, a second click on the active button would add or subtract the width again.
    if (int32_t(centres) == columnCenters)
        return;
    columnCenters = centres;
    // Holds back the rebuild that setValue would start, so that only the one below runs.
    suspendUpdates = true;
    const double size = sourceBounds.width * lengthFactor();
    sbColSpacing->setValue(sbColSpacing->value() + (centres ? size : -size));
    suspendUpdates = false;
    updateArray();
}

// The same conversion for rows, using the source height: padding 5 with sources 30 high becomes
// 35.
void GridArrayDialog::setRowSpacingMode(bool centres)
{
    if (int32_t(centres) == rowCenters)
        return;
    rowCenters = centres;
    suspendUpdates = true;
    const double size = sourceBounds.height * lengthFactor();
    sbRowSpacing->setValue(sbRowSpacing->value() + (centres ? size : -size));
    suspendUpdates = false;
    updateArray();
}

// Takes away only the preview; a temporary array remains until deleteTempArray runs.
void GridArrayDialog::on_GridArrayDialog_cancelled()
{
    clearPreview();
}

void GridArrayDialog::on_cbIncVariableText_clicked(bool checked)
{
    sbVariableInc->setEnabled(checked);
    updateArray();
}

void GridArrayDialog::on_cbColShiftHalf_stateChanged(int state)
{
    // Only typing is blocked while the half shift is on. The number stays in the box, and
    // updateArray still passes it along with the half-shift flag.
    sbColShift->setEnabled(state == Qt::Unchecked);
    updateArray();
}

void GridArrayDialog::on_cbRowShiftHalf_stateChanged(int state)
{
    sbRowShift->setEnabled(state == Qt::Unchecked);
    updateArray();
}

void GridArrayDialog::on_cbRandomOrientation_stateChanged(int state)
{
    // The seed can be edited only while random orientation is on; its value is kept when the
    // option is turned off.
    sbRandomSeed->setEnabled(state != Qt::Unchecked);
    updateArray();
}

void GridArrayDialog::on_cbVirtualArray_clicked()
{
    const bool flat = !cbVirtualArray->isChecked();
    // Grouping and selecting apply to flat copies, so both options are greyed out for a virtual
    // array.
    cbGroupResults->setEnabled(flat);
    cbSelectResults->setEnabled(flat);
    // Shrinks the array to a single cell so that it shows no copies once the dialog works flat. If
    // virtual mode was just turned on, updateArray writes the real counts back below.
    if (arrayShape) {
        arrayShape->settings.numCols = 1;
        arrayShape->settings.numRows = 1;
        arrayShape->regenerate(true);
    }
    // isVirtual still holds the previous mode here, so this clears the preview that mode made.
    // prepare changes the flag, so swapping the two calls would leave the old copies behind.
    clearPreview();
    prepare(false);
    updateArray();
}

// Runs the checks that can keep the dialog open, makes the real copies if only boxes were drawn,
// and stores the preferences last, so a refused OK changes none of them.
void GridArrayDialog::accept()
{
    if (isVirtual && sbCols->value() == 1 && sbRows->value() == 1) {
        const QString text =
            isEditing ? tr("A virtual array cannot be of 1x1 size.\nIf you continue, the virtual array will be "
                           "removed.\nAre you sure you want to continue?\nClick Yes to continue and remove.\nClick "
                           "No to return and alter the size.")
                      : tr("A virtual array cannot be of 1x1 size.\nIf you continue, no virtual array will be "
                           "created.\nAre you sure you want to continue?\nClick Yes to cancel array "
                           "creation.\nClick No to return and alter the size.");
        if (!showAlertWarning(tr("Invalid virtual array size"), text, true, false, this))
            return;
    }
    // Counted from the settings that updateArray last filled from the controls.
    const qint64 total = ArrayBuilder::copyCount(*currentSettings, false);
    if (arraypreview::refuseTooMany(total, this))
        return;
    if (!isVirtual && m_standIn) {
        // The preview drew boxes: the copies themselves are made now.
        try {
            // Removes the boxes from the document before the copies take their place.
            clearPreview();
            ArrayBuilder::rebuild(settings, false);
            if (ProjectDocument *doc = document())
                for (Shape *copy : std::as_const(settings.copies))
                    doc->addShape(copy, true);
        } catch (const std::bad_alloc &) {
            // Frees whatever was made before the message needs memory of its own. updateArray then
            // brings the preview back, and the dialog stays open.
            clearPreview();
            arraypreview::reportNoMemory(total, this);
            updateArray();
            return;
        }
    }
    // Lengths are stored in millimetres, so they still hold if the display units change before the
    // next use.
    if (AppPrefs *prefs = appState().prefs) {
        const float f = lengthFactor();
        prefs->gridArrayBetweenCentersX = rbColSpaceCenters->isChecked();
        prefs->gridArrayBetweenCentersY = rbRowSpaceCenters->isChecked();
        prefs->gridArrayXSpace = float(sbColSpacing->value() / f);
        prefs->gridArrayYSpace = float(sbRowSpacing->value() / f);
        prefs->gridArrayXReverse = cbColReverse->isChecked();
        prefs->gridArrayYReverse = cbRowReverse->isChecked();
        prefs->gridArrayCreateVirtual = cbVirtualArray->isChecked();
        prefs->gridArrayXShiftByHalf = cbColShiftHalf->isChecked();
        prefs->gridArrayYShiftByHalf = cbRowShiftHalf->isChecked();
        prefs->gridArrayRandomOrientation = cbRandomOrientation->isChecked();
        prefs->gridArrayRandomSeed = sbRandomSeed->value();
        if (!isEditing) {
            prefs->gridArraySelectResults = cbSelectResults->isChecked();
            prefs->gridArrayGroupResults = cbGroupResults->isChecked();
        }
    }
    LaserEvent::post(ViewSettingsChanged);
    QDialog::accept();
}

// Takes away the preview of the mode isVirtual names, so it has to run before that flag changes. A
// virtual array's copies are cleared inside the array; flat copies are also listed in the document
// and are taken out of it first.
void GridArrayDialog::clearPreview()
{
    // Taken out of the document before it is deleted, so the document never lists a freed shape.
    // The exchange clears the pointer, and a second call skips this part.
    if (m_standIn) {
        if (ProjectDocument *doc = document())
            doc->removeShape(m_standIn, true);
        delete std::exchange(m_standIn, nullptr);
    }
    if (isVirtual) {
        if (arrayShape)
            ArrayBuilder::clearCopies(arrayShape->settings);
        return;
    }
    if (ProjectDocument *doc = document())
        for (Shape *copy : std::as_const(settings.copies))
            doc->removeShape(copy, true);
    ArrayBuilder::clearCopies(settings);
}

// Gives up the array without deleting it, so a caller that still needs it must hold its own
// pointer. When asked to, it first releases the sources and takes the array out of the document.
void GridArrayDialog::releaseArrayShape(bool removeFromDocument)
{
    if (removeFromDocument && arrayShape) {
        arrayShape->releaseSources();
        if (ProjectDocument *doc = document())
            doc->removeShape(arrayShape, true);
    }
    arrayShape = nullptr;
    // In virtual mode currentSettings points into the array just given up; turning it to the
    // dialog's own settings keeps it from dangling.
    if (isVirtual)
        currentSettings = &settings;
}

// Deletes the array the constructor made. An edited array is left alone, and once the pointer has
// been given up there is nothing to do.
void GridArrayDialog::deleteTempArray()
{
    if (isEditing || !arrayShape)
        return;
    // A local pointer is needed because releaseArrayShape sets the member to null.
    ArrayShape *array = arrayShape;
    ArrayBuilder::clearCopies(array->settings);
    releaseArrayShape(true);
    // Emptied before the delete, so the array's destructor finds none of the user's original
    // shapes in it.
    array->sources.clear();
    delete array;
}

// Forgets every shape without deleting it or touching the document. Afterwards clearPreview and
// the destructor find nothing to act on, and the disabled window lets no control start a rebuild
// from sources that are no longer known.
void GridArrayDialog::letGoOfShapes()
{
    settings.copies.clear();
    settings.generatorSources.clear();
    arrayShape = nullptr;
    editedArray = nullptr;
    m_standIn = nullptr;
    m_originalSelection.clear();
    currentSettings = &settings;
    isEditing = true; // nothing new of its own is left to delete
    setEnabled(false);
}

// The preview goes first, while arrayShape is still there to reach a virtual array's copies. An
// array being edited stays in the document.
void GridArrayDialog::discardPreview()
{
    clearPreview();
    deleteTempArray();
}

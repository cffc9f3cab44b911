// The circular array dialog: its form, the linked angle fields, the preview
// copies in the open document and the choices it stores.

#include "ui/dialogs/shapes/radialarraydialog.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/selection.h"
#include "model/shapes/shape.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undohooks.h"
#include "ui/dialogs/shapes/arraypreview.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>

#include <new>
#include <utility>

namespace {

constexpr double kAngleLimit = 360000.0;
constexpr double kCentreMin = -5000.0; // mm
constexpr double kCentreMax = 15000.0;

ProjectDocument *document()
{
    return appState().document;
}

// The centre follows the user's chosen units, as the other length fields.
const Units &lengthUnits()
{
    return appState().deviceUnits;
}

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter;

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(kRight);
    return l;
}

// Decimals are set before the range and the value because the spin box rounds both to the decimals
// it has at that moment. The centre fields use this helper too and raise the decimals to two
// afterwards.
QDoubleSpinBox *angleBox(QWidget *parent, const char *name, double min, double max, double value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(kRight);
    box->setDecimals(1);
    box->setRange(min, max);
    box->setWrapping(false);
    box->setValue(value);
    return box;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(true);
    return box;
}

} // namespace

RadialArrayDialog::RadialArrayDialog(QWidget *parent) : QDialog(parent), m_document(document())
{
    buildForm();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // updatePreview returns at once while this flag is set, so it has to be cleared before the
    // call below.
    updating = false;
    // Nothing to copy yet: the first preview comes with the show.
    updatePreview();
}

// Compares the document open now with the one remembered at construction, to tell whether the
// preview shapes still exist. With the same document the preview is taken out and freed as usual.
RadialArrayDialog::~RadialArrayDialog()
{
    if (document() != m_document) {
        // The document went first and took its shapes, the copies with them.
        params.results.clear();
        // Dropped without a delete, like the emptied results list: these pointers lead to shapes
        // that went with their document.
        m_standIn = nullptr;
        return;
    }
    clearPreview();
}

// The object names matter here: the slots are found by them at the end, so renaming a widget cuts
// off its slot without a compile error.
void RadialArrayDialog::buildForm()
{
    setObjectName(QStringLiteral("RadialArrayDialog"));
    setWindowTitle(tr("Circular Array"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/CircularArray.png")));
    resize(358, 252);

    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(6, 6, 6, 6);
    gridLayout->setSpacing(3);

    sbStart = angleBox(this, "sbStart", -kAngleLimit, kAngleLimit, 0.0);
    sbEnd = angleBox(this, "sbEnd", -kAngleLimit, kAngleLimit, 360.0);
    sbStep = angleBox(this, "sbStep", -360.0, 360.0, 45.0);
    sbCopies = new QSpinBox(this);
    sbCopies->setObjectName(QStringLiteral("sbCopies"));
    sbCopies->setAlignment(kRight);
    // The minimum of 1 is what lets stepFromEnd divide by this value without a check.
    sbCopies->setRange(1, 720);
    sbCopies->setValue(8);
    sbCenterX = angleBox(this, "sbCenterX", -2000.0, 2000.0, 0.0);
    sbCenterX->setDecimals(2);
    sbCenterX->setWrapping(false);
    sbCenterX->setSuffix(QStringLiteral("x"));
    sbCenterY = angleBox(this, "sbCenterY", -2000.0, 2000.0, 0.0);
    sbCenterY->setDecimals(2);
    sbCenterY->setSuffix(QStringLiteral("y"));

    gridLayout->addWidget(label(this, "label", tr("Start")), 0, 0);
    gridLayout->addWidget(sbStart, 0, 1);
    gridLayout->addWidget(label(this, "label_2", tr("End")), 1, 0);
    gridLayout->addWidget(sbEnd, 1, 1);
    gridLayout->addWidget(label(this, "label_4", tr("Copies")), 1, 2);
    gridLayout->addWidget(sbCopies, 1, 3);
    gridLayout->addWidget(label(this, "label_3", tr("Step")), 2, 0);
    gridLayout->addWidget(sbStep, 2, 1);
    gridLayout->addWidget(label(this, "label_5", tr("Center")), 3, 0);
    gridLayout->addWidget(sbCenterX, 3, 1);
    gridLayout->addWidget(sbCenterY, 3, 2);
    gridLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 4, 1);

    cbUseLastSelected = checkBox(this, "cbUseLastSelected", tr("Use Last Selected Object Position As Center"));
    cbRotateObjects = checkBox(this, "cbRotateObjects", tr("Rotate Object Copies"));
    gridLayout->addWidget(cbUseLastSelected, 5, 0, 1, 4);
    gridLayout->addWidget(cbRotateObjects, 6, 0, 1, 4);

    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(-1, -1, -1, 0);
    cbIncVariableText = checkBox(this, "cbIncVariableText", tr("Auto-Increment Variable Text"));
    cbIncVariableText->setToolTip(tr("When using variable text objects automatically increment the Offset value "
                                     "for each duplicated text entry"));
    sbIncrementBy = new QSpinBox(this);
    sbIncrementBy->setObjectName(QStringLiteral("sbIncrementBy"));
    sbIncrementBy->setRange(1, 100);
    sbIncrementBy->setValue(1);
    horizontalLayout->addWidget(cbIncVariableText);
    horizontalLayout->addWidget(sbIncrementBy);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(horizontalLayout, 8, 0, 1, 4);
    gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 9, 0, 1, 4);

    cbGroupResults = checkBox(this, "cbGroupResults", tr("Group Results"));
    cbSelectResults = checkBox(this, "cbSelectResults", tr("Select Results"));
    gridLayout->addWidget(cbGroupResults, 10, 0);
    gridLayout->addWidget(cbSelectResults, 11, 0, 1, 2);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    gridLayout->addWidget(buttonBox, 11, 2, 1, 2);

    setTabOrder(sbStart, sbEnd);
    setTabOrder(sbEnd, sbStep);
    setTabOrder(sbStep, sbCopies);
    setTabOrder(sbCopies, sbCenterX);
    setTabOrder(sbCenterX, sbCenterY);
    setTabOrder(sbCenterY, cbUseLastSelected);
    setTabOrder(cbUseLastSelected, cbRotateObjects);
    setTabOrder(cbRotateObjects, cbIncVariableText);
    setTabOrder(cbIncVariableText, sbIncrementBy);
    setTabOrder(sbIncrementBy, cbSelectResults);

    // The dialog is rejected before the Cancel slot takes the preview away.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &RadialArrayDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connects each slot named on_<object>_<signal> to the child with that object name. It comes
    // last because the children must exist and be named by then, and so that the starting values
    // set above reach no slot.
    QMetaObject::connectSlotsByName(this);
}

void RadialArrayDialog::showEvent(QShowEvent *event)
{
    // The plain widget's handler only; every show takes the selection again.
    QWidget::showEvent(event);
    // Runs on every show, so with a selection the centre is worked out afresh and, where
    // preferences exist, the stored angles and choices replace what the fields held.
    loadFromSelection();
}

// Takes the current selection as the sources and fills the form. With nothing selected it leaves
// the form as it is, and the empty source list makes a later updatePreview clear and stop.
void RadialArrayDialog::loadFromSelection()
{
    params.shapes = currentSelection();
    if (params.shapes.isEmpty())
        return;
    const Rect2 bounds = boundsOfShapes(params.shapes);
    // The middle of the box around the whole selection: x 10 and width 40 give 30. updatePreview
    // later replaces it with what the centre fields show, rounded to their decimals.
    params.centre = Point2(bounds.x + bounds.width / 2.0f, bounds.y + bounds.height / 2.0f);

    const AppPrefs *prefs = appState().prefs;
    const Units &units = lengthUnits();
    // Each setValue below can fire a slot that rebuilds the preview; the flag holds them all back
    // until the form is complete.
    updating = true;
    // Without preferences the fields keep their present values. The variable text choice and its
    // increment are not among the stored values, so they keep their state from one show to the
    // next.
    if (prefs) {
        sbStart->setValue(prefs->radialArrayStart);
        sbCopies->setValue(prefs->radialArrayNumCopies);
        cbRotateObjects->setChecked(prefs->radialArrayRotateCopies);
        cbUseLastSelected->setChecked(prefs->radialArrayUseLastAsCenter);
        cbSelectResults->setChecked(prefs->radialArraySelectResults);
        cbGroupResults->setChecked(prefs->radialArrayGroupResults);
    }
    for (QDoubleSpinBox *box : {sbCenterX, sbCenterY})
        units.setupLengthSpinBox(box, kCentreMin, kCentreMax, 1.0, 2);
    // Set after the box is set up, since a spin box clamps a value to the range it has at that
    // time. The factor turns a document length into the shown unit; updatePreview divides by it to
    // get back.
    sbCenterX->setValue(double(params.centre.x * units.lengthFactor));
    sbCenterY->setValue(double(params.centre.y * units.lengthFactor));
    updating = false;

    // The stored End runs its linked update even when the field already
    // showed it, so Step always matches the loaded values; the update ends
    // in the first preview.
    updating = true;
    if (prefs)
        sbEnd->setValue(prefs->radialArrayEnd);
    updating = false;
    on_sbEnd_valueChanged(sbEnd->value());
}

// Spreads the span from Start to End over the copies: 0 to 360 with 8 copies gives 45. The box
// rounds to one decimal and clamps to 360 either way, so 7 copies show 51.4; the preview is not
// affected, as it works from Start, End and the count. The flag is cleared at the end, not
// restored, so this must not be called inside a longer updating section.
void RadialArrayDialog::stepFromEnd()
{
    updating = true;
    const float step = (float(sbEnd->value()) - float(sbStart->value())) / float(sbCopies->value());
    sbStep->setValue(double(step));
    updating = false;
}

// The reverse of stepFromEnd: Start 0, Step 51.4 and 7 copies give an End of 359.8. The flag keeps
// the End slot from answering with stepFromEnd, which would rewrite the Step just typed and build
// the preview a second time.
void RadialArrayDialog::endFromStep()
{
    updating = true;
    const float end = float(sbStart->value()) + float(sbStep->value()) * float(sbCopies->value());
    // The box clamps to its range; the copies follow what it shows.
    sbEnd->setValue(double(end));
    updating = false;
}

void RadialArrayDialog::on_sbStart_valueChanged(double)
{
    updatePreview();
}

void RadialArrayDialog::on_sbEnd_valueChanged(double)
{
    if (updating)
        return;
    stepFromEnd();
    updatePreview();
}

void RadialArrayDialog::on_sbStep_valueChanged(double)
{
    if (updating)
        return;
    endFromStep();
    updatePreview();
}

void RadialArrayDialog::on_sbCopies_valueChanged(int)
{
    if (updating)
        return;
    stepFromEnd();
    updatePreview();
}

void RadialArrayDialog::on_sbCenterX_valueChanged(double)
{
    updatePreview();
}

void RadialArrayDialog::on_sbCenterY_valueChanged(double)
{
    updatePreview();
}

void RadialArrayDialog::on_cbUseLastSelected_clicked(bool)
{
    updatePreview();
}

void RadialArrayDialog::on_cbRotateObjects_clicked(bool)
{
    updatePreview();
}

void RadialArrayDialog::on_cbIncVariableText_stateChanged(int)
{
    updatePreview();
}

void RadialArrayDialog::on_sbIncrementBy_valueChanged(int)
{
    updatePreview();
}

void RadialArrayDialog::on_buttonBox_rejected()
{
    clearPreview();
}

// Rebuilds the preview from scratch on every change. The old shapes go first, so with no sources
// the method ends with an empty preview.
void RadialArrayDialog::updatePreview()
{
    if (updating)
        return;
    clearPreview();
    if (params.shapes.isEmpty())
        return;
    const float factor = lengthUnits().lengthFactor;
    params.startAngle = float(sbStart->value());
    params.endAngle = float(sbEnd->value());
    params.count = sbCopies->value();
    params.centre = Point2(float(sbCenterX->value() / factor), float(sbCenterY->value() / factor));
    params.rotateCopies = cbRotateObjects->isChecked();
    params.useLastAsCenter = cbUseLastSelected->isChecked();
    params.incVariableText = cbIncVariableText->isChecked();
    params.incAmount = sbIncrementBy->value();
    ProjectDocument *doc = document();
    try {
        // The count comes from params, so the fields must have been read into it above.
        if (params.copyCount() > arraypreview::kMaxPreviewShapes) {
            // Too many to make for a preview: their boxes stand in.
            Rect2 box;
            const QList<Matrix2> placements = params.placements(box);
            const Shape *first = params.shapes.constFirst();
            // Kept in the member before the document gets it, so that clearPreview can find and
            // delete it if adding it runs out of memory.
            m_standIn = arraypreview::standIn(placements, box, first->layer);
            if (doc)
                doc->addShape(m_standIn, true);
        } else {
            params.buildCopies();
            if (doc)
                for (Shape *copy : std::as_const(params.results))
                    doc->addShape(copy, true);
        }
    } catch (const std::bad_alloc &) {
        // What was made goes; OK says it cannot.
        clearPreview();
    }
    // Reached after a failed build as well, so the canvas also redraws when the preview had to be
    // dropped.
    LaserEvent::send(RepaintCanvas);
}

void RadialArrayDialog::clearPreview()
{
    if (m_standIn) {
        if (ProjectDocument *doc = document())
            doc->removeShape(m_standIn, true);
        delete std::exchange(m_standIn, nullptr);
    }
    if (ProjectDocument *doc = document()) {
        for (Shape *copy : std::as_const(params.results)) {
            // Links go while the copy is still in the document, ahead of its removal.
            doc->removeShapeLinksRecursive(copy);
            doc->removeShape(copy, true);
        }
    }
    params.clearResults();
}

QList<Shape *> RadialArrayDialog::takeStanding()
{
    QList<Shape *> standing = std::exchange(params.results, {});
    if (m_standIn)
        standing.append(std::exchange(m_standIn, nullptr));
    letGoOfShapes();
    return standing;
}

// Forgets the shapes without removing or deleting them. The dialog is disabled because it has no
// sources left to build a preview from.
void RadialArrayDialog::letGoOfShapes()
{
    params.results.clear();
    params.shapes.clear();
    m_standIn = nullptr;
    setEnabled(false);
}

// Closes the dialog only once the real copies exist. A refused count or a lack of memory returns
// early, leaving the dialog open and the stored choices unchanged.
void RadialArrayDialog::accept()
{
    const qint64 total = params.copyCount();
    if (arraypreview::refuseTooMany(total, this))
        return;
    // A preview within the bound already holds the real copies, so they are kept as they are. A
    // total of 0 leaves nothing to build.
    if (m_standIn || (params.results.isEmpty() && total > 0)) {
        // The preview drew boxes (or could not be made): the copies
        // themselves are made now.
        try {
            clearPreview();
            params.buildCopies();
            if (ProjectDocument *doc = document())
                for (Shape *copy : std::as_const(params.results))
                    doc->addShape(copy, true);
        } catch (const std::bad_alloc &) {
            clearPreview();
            arraypreview::reportNoMemory(total, this);
            // Brings back a preview for the dialog that stays open, since the failed attempt had
            // cleared the one before.
            updatePreview();
            return;
        }
    }
    // The centre is not stored, as each show derives it from the selection.
    if (AppPrefs *prefs = appState().prefs) {
        prefs->radialArrayStart = float(sbStart->value());
        prefs->radialArrayEnd = float(sbEnd->value());
        prefs->radialArrayNumCopies = sbCopies->value();
        prefs->radialArrayRotateCopies = cbRotateObjects->isChecked();
        prefs->radialArrayUseLastAsCenter = cbUseLastSelected->isChecked();
        prefs->radialArraySelectResults = cbSelectResults->isChecked();
        prefs->radialArrayGroupResults = cbGroupResults->isChecked();
    }
    LaserEvent::post(DeviceChanged);
    // The copies stay: the window takes them over as one step.
    QDialog::accept();
}

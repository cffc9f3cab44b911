#include "ui/dialogs/properties/offsetdialog.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "geometry/offset/shapeoffsetter.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/shape.h"
#include "model/undo/undohooks.h"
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

namespace {

constexpr float kMmPerInch = 25.4f;
// Enter on an unchanged distance must not redo a costly offset.
constexpr float kSameDistance = 0.0001f;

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

QGroupBox *group(QWidget *parent, QBoxLayout *row, const char *name, const QString &title)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(5, 2, 5, 2);
    row->addWidget(box);
    return box;
}

} // namespace

OffsetDialog::OffsetDialog(QWidget *parent)
    : QDialog(parent), m_document(appState().document), m_modifiedAtOpen(m_document && m_document->modified)
{
    buildForm();
    offsetter = std::make_unique<ShapeOffsetter>();
    updating = true;
    sbDistance->setRange(0.0f, 1000.0f, 1.0f, 2, 0);
    sbDistance->setRange(0.0f, 40.0f, 0.0625f, 4, 1);

    // Without preferences the form's own choices and the stored default
    // distance stand.
    float distance = 5.0f;
    if (const AppPrefs *prefs = appState().prefs) {
        const AppPrefs &p = *prefs;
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
    const bool inches = mode >= 2 && mode <= 5;
    sbDistance->setUnitMode(inches ? 1 : 0);
    sbDistance->setDisplayValue(inches ? distance / kMmPerInch : distance);
    updating = false;
    QTimer::singleShot(10, this, &OffsetDialog::Preview);
}

OffsetDialog::~OffsetDialog()
{
    offsetter.reset();
    removePreview();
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

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout_3->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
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

void OffsetDialog::dropPreview(Shape *&shape)
{
    if (!shape)
        return;
    // A window torn down with the dialog open deletes the document first;
    // the previews went with it.
    if (m_document && appState().document == m_document) {
        m_document->removeShape(shape, true);
        delete shape;
        m_document->modified = m_modifiedAtOpen;
    }
    shape = nullptr;
}

void OffsetDialog::removePreview()
{
    dropPreview(firstPreview);
    if (both)
        dropPreview(secondPreview);
    secondPreview = nullptr;
}

void OffsetDialog::Preview()
{
    if (busy)
        return;
    busy = true;
    ++previewCount;
    removePreview();

    const float distance = sbDistance->evaluateText(false) * (inchMode() ? kMmPerInch : 1.0f);
    offsetter->distance = rbInward->isChecked() ? -distance : distance;
    both = rbBoth->isChecked();
    offsetter->cornerStyle = rbRoundCorner->isChecked()    ? OffsetCorner_Round
                             : rbSquareCorner->isChecked() ? OffsetCorner_Square
                                                           : OffsetCorner_Mitre;
    if (offsetter->shapes.isEmpty())
        offsetter->shapes = currentSelection();
    offsetter->outerOnly = cbOuterOnly->isChecked();

    if (!offsetter->shapes.isEmpty()) {
        offsetter->compute(true, 0);
        firstPreview = offsetter->result.release();
        addPreview(firstPreview);
        if (both) {
            offsetter->distance = -offsetter->distance;
            offsetter->compute(true, 0);
            secondPreview = offsetter->result.release();
            addPreview(secondPreview);
        }
    }
    busy = false;
    LaserEvent::send(RepaintCanvas);
}

void OffsetDialog::on_sbDistance_textChanged(const QString &)
{
    if (!updating)
        Preview();
}

void OffsetDialog::on_sbDistance_editingFinished()
{
    if (updating)
        return;
    const float mm = sbDistance->valueInUnits(0, false);
    if (std::fabs(mm - offsetter->distance) < kSameDistance)
        return;
    Preview();
}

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

void OffsetDialog::saveSettings()
{
    removePreview();
    AppPrefs *prefs = appState().prefs;
    if (!prefs)
        return;
    prefs->offsetDistance = sbDistance->evaluateText(false) * (inchMode() ? kMmPerInch : 1.0f);
    prefs->offsetDirection = rbOutward->isChecked() ? 0 : rbInward->isChecked() ? 1 : 2;
    prefs->offsetCorners = rbRoundCorner->isChecked() ? 0 : rbSquareCorner->isChecked() ? 1 : 2;
    prefs->offsetOuterOnly = cbOuterOnly->isChecked();
    prefs->offsetSelectOutput = cbSelectResult->isChecked();
    prefs->offsetDeleteOriginals = cbDeleteOriginal->isChecked();
    prefs->offsetOptimizeOutput = cbOptimize->isChecked();
}

// The scan offset entry: the form, the unit-aware ranges, and the row shown
// on every show and stored back on OK.

#include "ui/dialogs/job/reverseintervalitementry.h"

#include "app/core/appstate.h"
#include "app/core/units.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QDoubleSpinBox *makeBox(QWidget *parent, const char *name, const QString &tip, int decimals, double min,
                        double max, double step)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    // Set before the range, because QDoubleSpinBox rounds its bounds to the decimals in force at
    // that moment.
    b->setDecimals(decimals);
    b->setRange(min, max);
    b->setSingleStep(step);
    return b;
}
} // namespace

// The unit set is held by reference, not copied, so one passed in must outlive the dialog. Every
// conversion between the boxes and the row goes through it.
ReverseIntervalItemEntry::ReverseIntervalItemEntry(QWidget *parent, const Units *units)
    : QDialog(parent), m_units(units ? *units : appState().deviceUnits)
{
    setObjectName(QStringLiteral("ReverseIntervalItemEntry"));
    setWindowTitle(tr("Scan Offset Entry"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(370, 171);

    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    column->addLayout(grid);

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    lblSpeed = makeLabel(this, "lblSpeed", tr("Speed"));
    lblSpeed->setAlignment(right);
    sbSpeed = makeBox(this, "sbSpeed", tr("The speed at which to apply this offset"), 1, 0, 3000, 10);
    lblSpeedUnits = makeLabel(this, "lblSpeedUnits", tr("mm/sec"));
    label_2 = makeLabel(this, "label_2", QString());
    lblReverseAdjust = makeLabel(this, "lblReverseAdjust", tr("Line Shift"));
    lblReverseAdjust->setAlignment(right);
    sbLineShift = makeBox(this, "sbLineShift", tr("How much to offset each scanning line"), 3, -30, 30, 0.25);
    lblShiftUnits = makeLabel(this, "lblShiftUnits", tr("mm"));
    lblStartOffset = makeLabel(this, "lblStartOffset", tr("Initial Offset"));
    lblStartOffset->setAlignment(right);
    sbStartOffset = makeBox(this, "sbStartOffset", tr("How much to shift the whole scan"), 3, -30, 30, 0.25);
    lblStartOffsetUnits = makeLabel(this, "lblStartOffsetUnits", tr("mm"));
    grid->addWidget(lblSpeed, 0, 0);
    grid->addWidget(sbSpeed, 0, 1);
    grid->addWidget(lblSpeedUnits, 0, 2);
    grid->addWidget(label_2, 0, 3);
    grid->addWidget(lblReverseAdjust, 1, 0);
    grid->addWidget(sbLineShift, 1, 1);
    grid->addWidget(lblShiftUnits, 1, 2);
    grid->addWidget(lblStartOffset, 2, 0);
    grid->addWidget(sbStartOffset, 2, 1);
    grid->addWidget(lblStartOffsetUnits, 2, 2);

    label = makeLabel(this, "label",
                      tr("NOTE: If you are entering values provided by the maker of your\nmachine, be sure you are "
                         "in the correct units first (usually mm)."));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    column->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Wires on_buttonBox_accepted by name, after QDialog::accept was connected above. Slots run in
    // connection order, so the row is stored by the time exec() returns, but not yet when the
    // dialog's own accepted signal goes out.
    QMetaObject::connectSlotsByName(this);

    // The form's own ranges give way to the millimetre ranges in the set's units.
    m_units.setupSpeedSpinBox(sbSpeed, 0, 5000, 10, 1);
    m_units.setupLengthSpinBox(sbLineShift, -50, 50, 0.25, 3);
    m_units.setupLengthSpinBox(sbStartOffset, -50, 50, 0.25, 3);
    // The captions follow the same set as the boxes, replacing the mm texts put in above.
    lblSpeedUnits->setText(m_units.speedShortAbbrev);
    lblShiftUnits->setText(m_units.lengthAbbrev);
    lblStartOffsetUnits->setText(m_units.lengthAbbrev);
}

ReverseIntervalItemEntry::~ReverseIntervalItemEntry() = default;

// Call it before the show, as it clears both length boxes and relies on showEvent to fill them
// again from the row. On a visible dialog, OK would store the zeros. A row outside the range is
// clamped when shown: with -5 to 5 mm, a line shift of 8 appears as 5 mm, and OK stores 5.
void ReverseIntervalItemEntry::setLengthRange(double lowestMm, double highestMm)
{
    // The boxes hold their values in the set's units by now; the row goes in
    // at the show, so nothing is lost by starting them from zero.
    sbLineShift->setValue(0.0);
    sbStartOffset->setValue(0.0);
    m_units.setupLengthSpinBox(sbLineShift, lowestMm, highestMm, 0.25, 3);
    m_units.setupLengthSpinBox(sbStartOffset, lowestMm, highestMm, 0.25, 3);
}

// Fills the boxes from the row at each show, so text typed before a Cancel does not come back. The
// factors turn mm and mm/s into shown units: with a length factor of 0.1, 2.5 mm appears as 0.25.
void ReverseIntervalItemEntry::showEvent(QShowEvent *event)
{
    sbSpeed->setValue(double(entry.speed) * m_units.speedFactor);
    sbLineShift->setValue(double(entry.lineShift) * m_units.lengthFactor);
    sbStartOffset->setValue(double(entry.startAdjust) * m_units.lengthFactor);
    QDialog::showEvent(event);
}

// Reverses the conversion of showEvent by dividing, so the factors must not be zero. The boxes
// round to their decimals, so OK can change a value nobody touched: with three decimals and a
// factor of 1, 0.1234 comes back as 0.123.
void ReverseIntervalItemEntry::on_buttonBox_accepted()
{
    entry.speed = float(sbSpeed->value() / m_units.speedFactor);
    entry.lineShift = float(sbLineShift->value() / m_units.lengthFactor);
    entry.startAdjust = float(sbStartOffset->value() / m_units.lengthFactor);
}

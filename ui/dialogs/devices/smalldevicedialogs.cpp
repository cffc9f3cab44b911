// The first-device choice, the single-axis calibration and the checklist
// editor.

#include "ui/dialogs/devices/smalldevicedialogs.h"

#include "app/core/statictables.h"
#include "model/document/laserdevice.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// ---- InitialDeviceDialog ----

InitialDeviceDialog::InitialDeviceDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InitialDeviceDialog"));
    setWindowTitle(tr("Device Setup Required"));
    resize(483, 205);
    auto *layout = new QVBoxLayout(this);
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    lblMsg->setText(tr("<html><head/><body><p><span style=\" font-size:14pt;\">%1 requires that you set up at "
                       "least one machine profile (what we call a 'device') in order to be able to store "
                       "settings and show you the right options in the program.</span></p></body></html>")
                        .arg(productName()));
    layout->addWidget(lblMsg);
    const auto button = [this, layout](const char *name, const QString &text) {
        // The object name ties the button to its slot: connectSlotsByName pairs a child called
        // pbQuit with on_pbQuit_clicked, so renaming one side alone leaves the click without
        // effect.
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        QFont font = b->font();
        font.setPointSize(12);
        b->setFont(font);
        // Push buttons in a dialog are auto-default and answer the Enter key; with this off, Enter
        // picks none of the three answers by accident.
        b->setAutoDefault(false);
        layout->addWidget(b);
        return b;
    };
    pbGoBack = button("pbGoBack", tr("Go back and create a device profile"));
    pbNoDevice = button("pbNoDevice", tr("I don't have a device yet\nCreate a dummy machine"));
    pbQuit = button("pbQuit", tr("Quit %1").arg(productName()));
    // The wrapped message takes as many lines as the width leaves it: the
    // height follows, so its last line and the buttons are never cut off.
    resize(width(), std::max(height(), heightForWidth(width())));
    // Has to come after the buttons are created and named, since it searches the children that
    // exist at this moment.
    QMetaObject::connectSlotsByName(this);
}

void InitialDeviceDialog::on_pbGoBack_clicked()
{
    // AskAgain is 0, the same value as QDialog::Rejected, so Escape or the window's close button
    // gives the caller this answer too.
    done(AskAgain);
}

void InitialDeviceDialog::on_pbNoDevice_clicked()
{
    // NoMachine has the value of QDialog::Accepted, so a caller that tests for Accepted gets this
    // answer and not Quit, which is 2.
    done(NoMachine);
}

void InitialDeviceDialog::on_pbQuit_clicked()
{
    done(Quit);
}

// ---- CalibrateSingleAxisDialog ----

CalibrateSingleAxisDialog::CalibrateSingleAxisDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CalibrateSingleAxisDialog"));
    setWindowTitle(tr("Calibrate Axis"));
    resize(273, 173);
    auto *grid = new QGridLayout(this);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(0, 1);
    lblTitle = new QLabel(tr("Title:"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    grid->addWidget(lblTitle, 0, 0, 1, 2);
    line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 1, 0, 1, 2);
    // Builds one row of caption and spin box and returns the box. The Current and Adjusted rows
    // pass false for enabled, so they serve as displays.
    const auto row = [this, grid](int r, const char *labelName, const QString &caption, const char *boxName,
                                  int decimals, double maximum, bool enabled) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(labelName));
        l->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        auto *box = new QDoubleSpinBox(this);
        box->setObjectName(QLatin1String(boxName));
        box->setDecimals(decimals);
        // A QDoubleSpinBox stops at 99.99 by default, so the range has to be in place before 100.0
        // is set below, or that value would be clamped.
        box->setRange(0.0, maximum);
        box->setEnabled(enabled);
        grid->addWidget(l, r, 0);
        grid->addWidget(box, r, 1);
        return box;
    };
    sbRequested = row(2, "label", tr("Requested size:"), "sbRequested", 4, 10000.0, true);
    sbMeasured = row(3, "label_2", tr("Measured size:"), "sbMeasured", 4, 10000.0, true);
    sbCurrent = row(4, "label_3", tr("Current:"), "sbCurrent", 2, 10000000.0, false);
    sbAdjusted = row(5, "label_4", tr("Adjusted:"), "sbAdjusted", 2, 10000000.0, false);
    // Set before connectSlotsByName, so no slot runs yet; m_requested and m_measured get the same
    // 100.0 further down to match the boxes. The ratio starts at 1, so setCurrent first shows the
    // current value as the adjusted one.
    sbRequested->setValue(100.0);
    sbMeasured->setValue(100.0);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 6, 0, 1, 2);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);
    lblTitle->clear();
    m_requested = 100.0;
    m_measured = 100.0;
}

void CalibrateSingleAxisDialog::setTitle(const QString &text)
{
    lblTitle->setText(text);
}

// m_current keeps the full value while the box rounds it to two decimals and holds it to its
// range. The calculation reads the member, so display rounding does not enter the result.
void CalibrateSingleAxisDialog::setCurrent(double value)
{
    m_current = value;
    sbCurrent->setValue(value);
    recompute();
}

void CalibrateSingleAxisDialog::on_sbRequested_valueChanged(double value)
{
    m_requested = value;
    recompute();
}

void CalibrateSingleAxisDialog::on_sbMeasured_valueChanged(double value)
{
    m_measured = value;
    recompute();
}

void CalibrateSingleAxisDialog::recompute()
{
    // For example 100 requested, 98 measured and a current value of 5000 give about 5102.04. The
    // measured box can reach 0 because its range starts there, hence the test before the division.
    m_adjusted = m_measured == 0.0 ? 0.0 : m_requested / m_measured * m_current;
    // The box rounds to two decimals, but adjusted() hands out the unrounded member.
    sbAdjusted->setValue(m_adjusted);
}

// ---- ChecklistEditDialog ----

ChecklistEditDialog::ChecklistEditDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChecklistEditDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("Job Checklist"));
    resize(400, 300);
    auto *layout = new QVBoxLayout(this);
    groupBox = new QGroupBox(this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *inner = new QVBoxLayout(groupBox);
    label = new QLabel(tr("Enter reminders to yourself below (water, air, etc.)"), groupBox);
    label->setObjectName(QStringLiteral("label"));
    teChecklist = new QPlainTextEdit(groupBox);
    teChecklist->setObjectName(QStringLiteral("teChecklist"));
    inner->addWidget(label);
    inner->addWidget(teChecklist);
    layout->addWidget(groupBox);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    // Connected before connectSlotsByName, so on OK accept runs first and on_buttonBox_accepted
    // after it. Both finish before exec returns, so the caller then finds checklist filled; a
    // handler of the dialog's own accepted signal would still see the earlier text.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);
}

// Starts an edit: m_initial is the text isChanged compares with, and a null device counts as an
// empty checklist.
void ChecklistEditDialog::setDevice(LaserDevice *device)
{
    m_device = device;
    m_initial = device ? device->checklist : QString();
    m_current = m_initial;
    teChecklist->setPlainText(m_initial);
}

void ChecklistEditDialog::on_teChecklist_textChanged()
{
    // Keeps isChanged in step with the editor: typing a word and deleting it again makes it false
    // once more.
    m_current = teChecklist->toPlainText();
}

void ChecklistEditDialog::on_buttonBox_accepted()
{
    m_current = teChecklist->toPlainText();
    checklist = m_current;
}

void ChecklistEditDialog::on_buttonBox_rejected()
{
    // m_current keeps what was typed, so isChanged can still be true after Cancel and has to be
    // read together with the dialog's result.
    checklist = m_initial;
}

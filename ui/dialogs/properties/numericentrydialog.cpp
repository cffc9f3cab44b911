// The page-number dialog and the page question over it.

#include "ui/dialogs/properties/numericentrydialog.h"

#include "ui/dialogs/dialogfactory.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

// The spin box keeps Qt's default range of 0 to 99 until setRange() is called.
NumericEntryDialog::NumericEntryDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NumericEntryDialog"));
    setWindowTitle(tr("Dialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(315, 123);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setColumnStretch(0, 2);
    lblCaption = new QLabel(
        tr("The file you are trying to load is a multi-page document.\nWhich page would you like to load?"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblEntryLabel = new QLabel(tr("Page Number (0 to N): "), this);
    lblEntryLabel->setObjectName(QStringLiteral("lblEntryLabel"));
    sbPageIndex = new QSpinBox(this);
    sbPageIndex->setObjectName(QStringLiteral("sbPageIndex"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(lblCaption, 0, 0, 1, 3);
    grid->addWidget(lblEntryLabel, 1, 1);
    grid->addWidget(sbPageIndex, 1, 2);
    grid->addWidget(lblStatus, 2, 0, 1, 3);
    grid->addWidget(buttonBox, 3, 1, 1, 2);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connects the dialog's own accepted signal to on_NumericEntryDialog_accepted by object name.
    // It relies on the name set at the top; renaming either one alone silently breaks the link,
    // and accepted() would stay false.
    QMetaObject::connectSlotsByName(this);
}

NumericEntryDialog::~NumericEntryDialog() = default;

void NumericEntryDialog::setRange(int minimum, int maximum)
{
    sbPageIndex->setRange(minimum, maximum);
}

// A value outside the current range is clamped to it, so the range has to be set first.
void NumericEntryDialog::setValue(int value)
{
    sbPageIndex->setValue(value);
}

void NumericEntryDialog::selectAll()
{
    sbPageIndex->selectAll();
}

void NumericEntryDialog::setLabel(const QString &text)
{
    lblEntryLabel->setText(text);
}

// The page is copied only on OK. After Cancel the flag stays false and value() stays 0.
void NumericEntryDialog::on_NumericEntryDialog_accepted()
{
    m_accepted = true;
    m_value = sbPageIndex->value();
}

// The value goes in as the suggested page and comes out as the chosen one; on Cancel it is left
// untouched.
bool askPageWithNumericEntryDialog(QWidget *parent, const QString &title, const QString &label,
                                   int minimum, int maximum, int &value)
{
    auto dialog = makeDialog<NumericEntryDialog>(parent);
    dialog->setWindowTitle(title);
    dialog->setLabel(label);
    // Range before value: page 150 of 200 set first would be cut to the default maximum of 99.
    dialog->setRange(minimum, maximum);
    dialog->setValue(value);
    // With the number selected, typing replaces it at once.
    dialog->selectAll();
    execDialog(*dialog);
    if (!dialog->accepted())
        return false;
    value = dialog->value();
    return true;
}

// The Faelite model chooser.

#include "ui/wizards/faelite/faelitechooserdialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A pressed button is normally hovered as well, and of two equally specific matching rules the
// later one wins, so the :pressed block has to stay after :hover or a press would not show.
const char *const kButtonStyle =
    "QPushButton { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffffff, stop: 1 #dcdcdc);"
    " border: 1px solid #a0a0a0; border-radius: 4px; }"
    "QPushButton:hover { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffffff,"
    " stop: 1 #cce4f7); }"
    "QPushButton:pressed { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #cce4f7,"
    " stop: 1 #ffffff); }";

} // namespace

FaeliteChooserDialog::FaeliteChooserDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FaeliteChooserDialog"));
    setWindowTitle(tr("Faelite Quick Setup"));
    resize(655, 216);
    auto *layout = new QVBoxLayout(this);

    auto *welcome = new QLabel(this);
    welcome->setObjectName(QStringLiteral("label"));
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setTextFormat(Qt::RichText);
    welcome->setText(QStringLiteral("<html><body style=\"font-size:10pt;\"><p>%1</p><p>%2</p><p>%3</p></body></html>")
                         .arg(tr("Welcome to Vantor!"),
                              tr("Since this appears to be your first time here, let's get your machine configured."),
                              tr("Please press the button that corresponds to the type of Faelite you have:")));
    layout->addWidget(welcome);

    auto *row = new QHBoxLayout;
    row->setSpacing(24);
    row->setContentsMargins(8, 0, 8, 0);
    // The name passed here ties a button to its slot: "pbFaelite2" is matched to
    // on_pbFaelite2_clicked by connectSlotsByName below. The buttons stand from left to right in
    // the order of the calls.
    auto button = [this, row](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumHeight(60);
        b->setStyleSheet(QLatin1String(kButtonStyle));
        row->addWidget(b);
        return b;
    };
    pbFaelitePro = button(tr("Faelite Pro"), "pbFaelitePro");
    pbFaelite2 = button(tr("Faelite 2"), "pbFaelite2");
    pbFaeliteA4 = button(tr("Faelite 1 - A4"), "pbFaeliteA4");
    pbFaeliteA3 = button(tr("Faelite 1 - A3"), "pbFaeliteA3");
    setTabOrder(pbFaelitePro, pbFaelite2);
    setTabOrder(pbFaelite2, pbFaeliteA4);
    setTabOrder(pbFaeliteA4, pbFaeliteA3);
    layout->addLayout(row);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    // Cancel ends in reject() without passing through choose(), so deviceTypeName() stays empty.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttonBox);
    // Matches slots to children by object name, so it must run after the buttons exist and are
    // named; a slot whose name fits no child stays unconnected.
    QMetaObject::connectSlotsByName(this);
}

// Stores the name before accept() closes the dialog, so whoever reacts to the result already finds
// it. The name is an untranslated identifier and can differ from the caption: the "Faelite 2"
// button hands back "Faelite 2 / Core".
void FaeliteChooserDialog::choose(const QString &typeName)
{
    m_deviceTypeName = typeName;
    accept();
}

void FaeliteChooserDialog::on_pbFaelitePro_clicked()
{
    choose(QStringLiteral("Faelite Pro"));
}

void FaeliteChooserDialog::on_pbFaelite2_clicked()
{
    choose(QStringLiteral("Faelite 2 / Core"));
}

void FaeliteChooserDialog::on_pbFaeliteA4_clicked()
{
    choose(QStringLiteral("Faelite 1 A4"));
}

void FaeliteChooserDialog::on_pbFaeliteA3_clicked()
{
    choose(QStringLiteral("Faelite 1 A3"));
}

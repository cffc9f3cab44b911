/*
 * Builds the print-and-cut dialog in code and runs its buttons against the program's shared
 * registration record. buildForm fills a stack of three pages, then has Qt wire the click slots by
 * object name, so the names given to the buttons are part of the control path. The set and reset
 * buttons run a callback from the owner and then call selectPage, which reads the record again;
 * the align buttons run theirs and close. The dialog keeps no registration state itself, so a
 * callback must have updated the record before it returns for the page to follow.
 */
#include "ui/dialogs/job/pncdialog.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "geometry/printcut/printcutregistration.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"
#include "ui/machine/core_machinecontrol.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The two QString members arrive already translated, because page() is a free function without the
// dialog's tr().
struct Column
{
    const char *pictureName;
    const char *picture;
    const char *textName;
    QString text;
    const char *buttonName;
    QString buttonText;
};

// A row of columns, each a picture, its caption and its button.
QWidget *page(QStackedWidget *stack, const char *name, std::initializer_list<Column> columns,
              QList<QLabel *> &texts, QList<QPushButton *> &buttons)
{
    auto *p = new QWidget(stack);
    p->setObjectName(QString::fromLatin1(name));
    auto *row = new QHBoxLayout(p);
    for (const Column &c : columns) {
        auto *column = new QVBoxLayout;
        auto *picture = new QLabel(p);
        picture->setObjectName(QString::fromLatin1(c.pictureName));
        picture->setPixmap(QPixmap(QString::fromLatin1(c.picture)));
        // The picture is stretched to the label, which is capped at 60 by 60, so a larger file
        // shrinks to fit.
        picture->setScaledContents(true);
        picture->setMaximumSize(60, 60);
        picture->setAlignment(Qt::AlignCenter);
        column->addWidget(picture, 0, Qt::AlignHCenter);
        auto *text = new QLabel(c.text, p);
        text->setObjectName(QString::fromLatin1(c.textName));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto *button = new QPushButton(c.buttonText, p);
        button->setObjectName(QString::fromLatin1(c.buttonName));
        column->addWidget(button, 0, Qt::AlignHCenter);
        row->addLayout(column);
        // Appended in column order across calls; buildForm picks its members out of these lists by
        // position.
        texts << text;
        buttons << button;
    }
    // The order of the calls fixes each page's index, which selectPage uses as 0, 1 and 2.
    stack->addWidget(p);
    return p;
}

} // namespace

PnCDialog::PnCDialog(QWidget *parent) : QDialog(parent)
{
    // Must come before selectPage, which uses the stack and the buttons without a null check.
    buildForm();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    selectPage();
}

void PnCDialog::buildForm()
{
    setObjectName(QStringLiteral("PnCDialog"));
    setWindowTitle(tr("Print and Cut Wizard"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/print_and_cut.png")));
    resize(303, 265);

    auto *layout = new QVBoxLayout(this);
    auto *layTargets = new QVBoxLayout;
    layTargets->setObjectName(QStringLiteral("layTargets"));
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    QList<QLabel *> texts;
    QList<QPushButton *> buttons;
    page(stackedWidget, "page",
         {{"label_6", ":/res/icons/pnc-target-1.png", "label", tr("Press to Set\nFirst Target Position"),
           "pbSetFirst", tr("Set")}},
         texts, buttons);
    page(stackedWidget, "page_2",
         {{"label_7", ":/res/icons/pnc-target-2.png", "label_2", tr("Press to Set\nSecond Target Position"),
           "pbSetSecond", tr("Set")},
          {"label_8", ":/res/icons/arrow-up-6-128.png", "label_3", tr("Jog To Selection"), "pbJogToSel",
           tr("Jog")}},
         texts, buttons);
    page(stackedWidget, "page_3",
         {{"label_9", ":/res/icons/pnc_scaled.png", "label_4", tr("Align Outputs\nScaled"), "pbAlignOutput",
           tr("Scaled")},
          {"label_10", ":/res/icons/center-both-icon-128.png", "label_5", tr("Align Outputs\nNo Scaling"),
           "pbAlignOutputNoSC", tr("No Scaling")}},
         texts, buttons);
    // Page one supplies index 0, page two 1 and 2, page three 3 and 4. A column added in between
    // shifts every later index here and in the buttons below.
    label = texts.at(0);
    label_2 = texts.at(1);
    label_3 = texts.at(2);
    label_4 = texts.at(3);
    label_5 = texts.at(4);
    pbSetFirst = buttons.at(0);
    pbSetSecond = buttons.at(1);
    pbJogToSel = buttons.at(2);
    pbAlignOutput = buttons.at(3);
    pbAlignOutputNoSC = buttons.at(4);
    pbSetFirst->setIconSize(QSize(45, 45));
    pbSetFirst->setAutoDefault(true);
    layTargets->addWidget(stackedWidget);
    layout->addLayout(layTargets);

    pbReset = new QPushButton(tr("Reset Print and Cut"), this);
    pbReset->setObjectName(QStringLiteral("pbReset"));
    pbReset->setMaximumHeight(35);
    layout->addWidget(pbReset);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    stackedWidget->setCurrentIndex(0);
    // Looks children up by object name, so it has to follow the creation of every button that has
    // a slot.
    QMetaObject::connectSlotsByName(this);
}

void PnCDialog::run(const std::function<void()> &callback)
{
    // Calling an empty std::function throws, so a callback the owner did not set is passed over.
    if (callback)
        callback();
}

void PnCDialog::selectPage()
{
    // A null record counts as no target set and gives the first page.
    const PrintCutRegistration *registration = printCutRegistration();
    const bool first = registration && registration->firstValid;
    const bool second = registration && registration->secondValid;
    if (!first && !second) {
        stackedWidget->setCurrentIndex(0);
        pbSetFirst->setDefault(true);
    } else if (first && !second) {
        stackedWidget->setCurrentIndex(1);
        pbSetSecond->setDefault(true);
    } else if (first && second) {
        stackedWidget->setCurrentIndex(2);
    }
}

void PnCDialog::on_pbSetFirst_clicked()
{
    run(m_callbacks.setFirstTarget);
    selectPage();
}

void PnCDialog::on_pbSetSecond_clicked()
{
    run(m_callbacks.setSecondTarget);
    selectPage();
}

void PnCDialog::on_pbAlignOutput_clicked(bool)
{
    run(m_callbacks.alignScaled);
    close();
}

void PnCDialog::on_pbAlignOutputNoSC_clicked(bool)
{
    run(m_callbacks.alignUnscaled);
    close();
}

void PnCDialog::on_pbReset_clicked()
{
    run(m_callbacks.reset);
    // Sent after the callback, so the repaint is asked for once the reset has been done.
    LaserEvent::send(RepaintCanvas);
    selectPage();
}

void PnCDialog::on_pbJogToSel_clicked()
{
    const QList<Shape *> selection = currentSelection();
    if (selection.isEmpty())
        return;
    // The first target adds a plain shift: with firstTarget (10, 10) and firstActual (13, 12), a
    // point at (50, 40) becomes (53, 42). The second target plays no part here, so no rotation or
    // scale is applied.
    Point2 target = boundsOfShapes(selection).anchorPoint(1, 1);
    // Without a first target there is no offset: a failed query leaves the
    // record's actual position at the origin.
    if (const PrintCutRegistration *registration = printCutRegistration(); registration && registration->firstValid)
        target += registration->firstActual - registration->firstTarget;
    if (Core_MachineControl *control = appState().machineControl)
        control->SetLaserPosition(target);
}

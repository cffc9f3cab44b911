// The least print-and-cut wizard and its buttons.

#include "ui/dialogs/properties/jobdialogs.h"

#include "app/core/laserevent.h"
#include "geometry/printcut/printcutregistration.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// Each button only forwards to a callback read from m_callbacks at click time, so the wizard can
// be built first and given its callbacks afterwards.
PnCDialog::PnCDialog(QWidget *parent) : LeastDialog(parent, tr("Print and Cut"))
{
    setObjectName(QStringLiteral("PnCDialog"));
    auto *layout = new QGridLayout(this);
    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default; with that left on, Enter could press one of
        // them and, for instance, align by accident.
        b->setAutoDefault(false);
        return b;
    };
    lblFirst = new QLabel(this);
    lblSecond = new QLabel(this);
    pbSetFirst = button("pbSetFirst", tr("Set First Target"));
    pbSetSecond = button("pbSetSecond", tr("Set Second Target"));
    pbReset = button("pbReset", tr("Reset"));
    pbAlignOutput = button("pbAlignOutput", tr("Align Output"));
    pbAlignOutputNoSC = button("pbAlignOutputNoSC", tr("Align Output (no scaling)"));
    layout->addWidget(pbSetFirst, 0, 0);
    layout->addWidget(lblFirst, 0, 1);
    layout->addWidget(pbSetSecond, 1, 0);
    layout->addWidget(lblSecond, 1, 1);
    layout->addWidget(pbReset, 2, 0);
    layout->addWidget(pbAlignOutput, 3, 0);
    layout->addWidget(pbAlignOutputNoSC, 3, 1);

    connect(pbSetFirst, &QPushButton::clicked, this, [this] {
        run(m_callbacks.setFirstTarget);
        refresh();
    });
    connect(pbSetSecond, &QPushButton::clicked, this, [this] {
        run(m_callbacks.setSecondTarget);
        refresh();
    });
    // The repaint comes after the callback, so the canvas is drawn from the state the reset leaves
    // behind.
    connect(pbReset, &QPushButton::clicked, this, [this] {
        run(m_callbacks.reset);
        LaserEvent::send(RepaintCanvas);
        refresh();
    });
    // Both align buttons close the wizard even when no callback is set, since run() then simply
    // returns.
    connect(pbAlignOutput, &QPushButton::clicked, this, [this] {
        run(m_callbacks.alignScaled);
        close();
    });
    connect(pbAlignOutputNoSC, &QPushButton::clicked, this, [this] {
        run(m_callbacks.alignUnscaled);
        close();
    });
    refresh();
}

// Calling an empty std::function throws std::bad_function_call, so a callback that was not handed
// over makes its button do nothing.
void PnCDialog::run(const std::function<void()> &callback)
{
    if (callback)
        callback();
}

// A null registration counts as neither target set. The labels change only when this runs, so a
// target changed elsewhere needs a call from outside.
void PnCDialog::refresh()
{
    const PrintCutRegistration *registration = printCutRegistration();
    const bool first = registration && registration->firstValid;
    const bool second = registration && registration->secondValid;
    lblFirst->setText(first ? tr("Set") : tr("Not set"));
    lblSecond->setText(second ? tr("Set") : tr("Not set"));
}

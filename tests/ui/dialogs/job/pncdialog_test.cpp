// The print-and-cut wizard through its buttons: the page table over a real
// registration, the window's commands as recording callbacks, Reset's
// repaint, the align buttons closing it, and Jog To Selection moving the head
// through the machine-control service.

#include "ui/dialogs/job/pncdialog.h"

#include "tests/ui/dialogs/properties/shapedialogrig.h"

#include "fakes/recordingprotocol.h"
#include "geometry/printcut/printcutregistration.h"
#include "model/document/laserdevice.h"
#include "ui/machine/core_machinecontrol.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Installs its own registration, protocol, device and machine control in place of the program's.
// The wizard, its callbacks and the test therefore all look at the same registration. Targets that
// should decide the opening page must be set before open() is called.
struct WizardRig : ShapeDialogRig
{
    // The old pointers are read in the initialiser list, which runs before the body replaces them.
    WizardRig()
        : savedRegistration(printCutRegistration()), savedProtocol(appState().protocol),
          savedDevice(appState().device), savedControl(appState().machineControl)
    {
        setPrintCutRegistration(&registration);
        appState().protocol = &machine;
        appState().device = &device;
        appState().machineControl = &control;
    }
    ~WizardRig()
    {
        // The wizard goes first, while the replaced services are still installed. Members are
        // destroyed in reverse order, so without this the recorded names and effects that its
        // callbacks use would be gone before it.
        wizard.reset();
        setPrintCutRegistration(savedRegistration);
        appState().protocol = savedProtocol;
        appState().device = savedDevice;
        appState().machineControl = savedControl;
    }
    // The returned reference is valid until the next open() or the end of the rig, whichever comes
    // first.
    PnCDialog &open()
    {
        wizard = std::make_unique<PnCDialog>();
        // The window's commands: each is recorded, then does what the test
        // gives it to the registration.
        wizard->setCallbacks({[this] { record("first", onFirst); }, [this] { record("second", onSecond); },
                              [this] {
                                  // Reset clears the registration in every test, unlike the two
                                  // Set commands, whose effect the test supplies.
                                  called << QStringLiteral("reset");
                                  registration.reset();
                              },
                              [this] { called << QStringLiteral("scaled"); },
                              [this] { called << QStringLiteral("unscaled"); }});
        wizard->show();
        return *wizard;
    }
    void record(const char *name, const std::function<void()> &effect)
    {
        called << QString::fromLatin1(name);
        // An empty effect stands for a command the window refused: the name is recorded and the
        // registration stays as it was. Calling an empty std::function would throw.
        if (effect)
            effect();
    }
    int page() const { return wizard->stackedWidget->currentIndex(); }
    // Taking the calls also empties the protocol's record, so each use reports the moves made
    // since the last one. Calls other than XY jogs are dropped.
    QStringList moves()
    {
        QStringList out;
        for (const QString &call : machine.take())
            if (call.startsWith(QStringLiteral("JogXY")))
                out << call;
        return out;
    }

    PrintCutRegistration registration;
    RecordingProtocol machine;
    LaserDevice device;
    Core_MachineControl control;
    std::unique_ptr<PnCDialog> wizard;
    QStringList called;
    std::function<void()> onFirst, onSecond;

    PrintCutRegistration *savedRegistration;
    Protocol *savedProtocol;
    LaserDevice *savedDevice;
    Core_MachineControl *savedControl;
};

} // namespace

TEST(PnCDialog, OpensOnThePageTheTwoTargetsGive)
{
    struct Case
    {
        bool first, second;
        int page;
        const char *defaultButton; // empty: as the form has it
    };
    // The second target counts only once the first is set, so {false, true} opens on page 0 just
    // like {false, false}.
    const Case cases[] = {
        {false, false, 0, "pbSetFirst"},
        {true, false, 1, "pbSetSecond"},
        {true, true, 2, ""},
        {false, true, 0, ""}, // unchanged: the form's first page
    };
    for (const Case &c : cases) {
        // A new rig for each case, destroyed at the end of the round, so the real services are
        // back before the next one saves them.
        WizardRig rig;
        rig.registration.firstValid = c.first;
        rig.registration.secondValid = c.second;
        PnCDialog &w = rig.open();
        EXPECT_EQ(rig.page(), c.page) << c.first << c.second;
        if (*c.defaultButton) {
            auto *button = w.findChild<QPushButton *>(QString::fromLatin1(c.defaultButton));
            EXPECT_TRUE(button->isDefault()) << c.defaultButton;
        }
    }
    WizardRig rig;
    PnCDialog &w = rig.open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Print and Cut Wizard"));
    EXPECT_EQ(w.label->text(), QStringLiteral("Press to Set\nFirst Target Position"));
    EXPECT_EQ(w.pbReset->text(), QStringLiteral("Reset Print and Cut"));
    // A null pixmap would mean that the label's picture did not load.
    for (const char *picture : {"label_6", "label_7", "label_8", "label_9", "label_10"})
        EXPECT_FALSE(w.findChild<QLabel *>(QString::fromLatin1(picture))->pixmap().isNull()) << picture;
}

TEST(PnCDialog, EachButtonCallsTheWindowThenShowsThePageThatFits)
{
    WizardRig rig;
    PnCDialog &w = rig.open();
    // A failed Set First (the window refused it) stays on page 0.
    QTest::mouseClick(w.pbSetFirst, Qt::LeftButton);
    EXPECT_EQ(rig.page(), 0);
    // From here the callback sets the target while the click is being handled. The wizard has to
    // read the registration after the callback returns, or it would stay on page 0.
    rig.onFirst = [&] { rig.registration.firstValid = true; };
    QTest::mouseClick(w.pbSetFirst, Qt::LeftButton);
    EXPECT_EQ(rig.page(), 1);
    // A second target refused (too close, or the head not moved) keeps page 1.
    QTest::mouseClick(w.pbSetSecond, Qt::LeftButton);
    EXPECT_EQ(rig.page(), 1);
    rig.onSecond = [&] { rig.registration.secondValid = true; };
    QTest::mouseClick(w.pbSetSecond, Qt::LeftButton);
    EXPECT_EQ(rig.page(), 2);

    // Drops the events of the earlier clicks, so the list checked below holds what Reset alone
    // sent.
    rig.host->laserEvents.clear();
    QTest::mouseClick(w.pbReset, Qt::LeftButton);
    EXPECT_EQ(rig.page(), 0);
    EXPECT_FALSE(rig.registration.firstValid || rig.registration.secondValid);
    EXPECT_EQ(rig.host->laserEvents, QList<int>{1001});
    EXPECT_TRUE(w.pbSetFirst->isDefault());
    // The refused presses are in the list too, hence two entries for each Set button.
    EXPECT_EQ(rig.called, (QStringList{"first", "first", "second", "second", "reset"}));

    // The align buttons align and close.
    for (QPushButton *align : {w.pbAlignOutput, w.pbAlignOutputNoSC}) {
        // Writing the flags does not turn the page by itself. The press on Set Second makes the
        // wizard look at the registration again and go to page 2.
        rig.registration.firstValid = rig.registration.secondValid = true;
        // The align button of the previous round closed the wizard, so it is shown again.
        w.show();
        QTest::mouseClick(w.pbSetSecond, Qt::LeftButton); // to page 2
        ASSERT_EQ(rig.page(), 2);
        QSignalSpy finished(&w, &QDialog::finished);
        QTest::mouseClick(align, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible()) << align->objectName().toStdString();
        EXPECT_EQ(finished.count(), 1);
    }
    // Skips the five names checked above. Each round then adds "second" from the press that leads
    // to page 2, followed by its own align command.
    EXPECT_EQ(rig.called.mid(5), (QStringList{"second", "scaled", "second", "unscaled"}));

    // Close rejects.
    w.show();
    QSignalSpy finished(&w, &QDialog::finished);
    QTest::mouseClick(w.buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
    ASSERT_EQ(finished.count(), 1);
    // The signal's argument is the dialog's result code.
    EXPECT_EQ(finished.first().first().toInt(), int(QDialog::Rejected));
}

TEST(PnCDialog, JogToSelectionMovesOverTheSelectionByTheFirstTargetsOffset)
{
    WizardRig rig;
    rig.registration.firstValid = true;
    // The offset is actual minus target: (8, 1) - (5, 5) = (3, -4).
    rig.registration.firstTarget = Point2(5, 5);
    rig.registration.firstActual = Point2(8, 1); // the print lies 3 right, 4 down
    PnCDialog &w = rig.open();
    ASSERT_EQ(rig.page(), 1);
    // Discards whatever was recorded while the wizard opened, so the next check sees the effect of
    // the click alone.
    rig.machine.take();
    QTest::mouseClick(w.pbJogToSel, Qt::LeftButton); // nothing selected
    EXPECT_TRUE(rig.moves().isEmpty());

    // The two squares together span 20 to 50 across and 30 to 40 up. Adding the offset (3, -4) to
    // the centre gives the expected (38, 31).
    rig.select({rig.square(20, 30), rig.square(40, 30)}); // centre (35, 35)
    QTest::mouseClick(w.pbJogToSel, Qt::LeftButton);
    QStringList moves = rig.moves();
    ASSERT_EQ(moves.size(), 1);
    // The comma after 31 closes the number, so 310 would not match. The argument behind it is left
    // open.
    EXPECT_TRUE(moves.first().startsWith(QStringLiteral("JogXY(38, 31,"))) << moves.first().toStdString();

    // Without a first target the head goes to the design centre; a failed
    // query's origin actual position is no offset.
    rig.registration.firstValid = false;
    // If the invalid target were still used, the offset would be (0, 0) - (5, 5) = (-5, -5) and
    // the head would go to (30, 30) instead of (35, 35).
    rig.registration.firstActual = Point2(0, 0);
    QTest::mouseClick(w.pbJogToSel, Qt::LeftButton);
    moves = rig.moves();
    ASSERT_EQ(moves.size(), 1);
    EXPECT_TRUE(moves.first().startsWith(QStringLiteral("JogXY(35, 35,"))) << moves.first().toStdString();
}

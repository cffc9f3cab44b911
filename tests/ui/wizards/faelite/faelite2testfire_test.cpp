// The Faelite test fire on the real Faelite 2 protocol over the fake
// firmware (the bytes on the wire), its macros on a recording protocol, and
// the model chooser.

#include "ui/wizards/faelite/faelite2testfire.h"
#include "ui/wizards/faelite/faelitechooserdialog.h"

#include "CoreGui/laser/faelite/faelitecardrig.h"
#include "model/document/laserdevice.h"
#include "support/alertrecorder.h"
#include "support/answerwait.h"
#include "support/waitfor.h"
#include "tests/fakes/recordingprotocol.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/docks/macrodialogs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

using faelitetest::CardRig;

namespace {

void rightClick(QWidget *widget)
{
    const QPoint centre = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST(Faelite2TestFire, FiresAtThePowerWithOneLineEndAndSwitchesOffWhenItGoes)
{
    CardRig<Protocol_Faelite2> rig;
    rig.protocol.settleSteps = 1;
    ASSERT_TRUE(rig.start());
    const qsizetype from = rig.fake->grbl.received().size();
    auto sentSince = [&] { return rig.fake->grbl.received().mid(from); };
    {
        auto dialog = std::make_unique<Faelite2TestFire>(nullptr, &rig.protocol, &rig.device);
        // The fire at 100 right after the off waits for the off's answer,
        // however late a loaded machine gives it.
        dialog->busyWaitMs = kHangMs;
        dialog->show();
        EXPECT_EQ(dialog->pbFireLaser->text(), "Laser off");
        dialog->sbLaserValue->setValue(12.5);
        EXPECT_TRUE(sentSince().isEmpty()); // not firing: nothing
        QTest::mouseClick(dialog->pbFireLaser, Qt::LeftButton);
        EXPECT_EQ(dialog->pbFireLaser->text(), "Laser FIRING");
        ASSERT_TRUE(pollUntil([&] { return sentSince() == "fire 12.5\n"; }, kHangMs)) << sentSince().constData();

        // Power 0 while firing: off on the wire, the button stays down.
        dialog->sbLaserValue->setValue(0.0);
        dialog->sbLaserValue->setValue(100.0);
        EXPECT_TRUE(dialog->pbFireLaser->isChecked());
        EXPECT_EQ(dialog->pbFireLaser->text(), "Laser FIRING");
        QTest::mouseClick(dialog->pbFireLaser, Qt::LeftButton);
        EXPECT_EQ(dialog->pbFireLaser->text(), "Laser off");
        QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
    }
    ASSERT_TRUE(pollUntil([&] { return sentSince().count('\n') == 5; }, kHangMs)) << sentSince().constData();
    EXPECT_EQ(sentSince(), QByteArray("fire 12.5\nfire off\nfire 100\nfire off\nfire off\n"));
}

// A card that stays busy for 3 s (the fire's answer comes that late) and
// the button pressed off meanwhile: "fire off" is not dropped. The button
// shows the laser on until the off has gone out; sent once the card takes
// it, the button reads off again. Given up on (a bound shorter than the
// busy card), it is shown as an error, and so is closing with it owed.
TEST(Faelite2TestFire, AFireOffTheBusyCardDoesNotTakeIsSentWhenItDoesOrShownAsAnError)
{
    for (const bool givenUp : {false, true}) {
        SCOPED_TRACE(givenUp ? "given up" : "sent later");
        CardRig<Protocol_Faelite2> rig;
        rig.protocol.settleSteps = 1;
        ASSERT_TRUE(rig.start());
        AlertRecorder boxes;
        const qsizetype from = rig.fake->grbl.received().size();
        auto sentSince = [&] { return rig.fake->grbl.received().mid(from); };
        auto dialog = std::make_unique<Faelite2TestFire>(nullptr, &rig.protocol, &rig.device);
        dialog->busyWaitMs = 100;
        dialog->fireOffRetryLimitMs = givenUp ? 300 : 10000;
        dialog->show();
        rig.fake->replyDelayMs = 3000;
        dialog->sbLaserValue->setValue(12.5);
        QTest::mouseClick(dialog->pbFireLaser, Qt::LeftButton);
        ASSERT_TRUE(pollUntil([&] { return sentSince() == "fire 12.5\n"; }, kHangMs)) << sentSince().constData();
        ASSERT_TRUE(rig.protocol.isBusy());

        QTest::mouseClick(dialog->pbFireLaser, Qt::LeftButton);
        // Not taken yet: shown on, owed.
        EXPECT_EQ(sentSince(), "fire 12.5\n");
        EXPECT_TRUE(dialog->fireOffPending());
        EXPECT_TRUE(dialog->pbFireLaser->isChecked());
        EXPECT_EQ(dialog->pbFireLaser->text(), "Laser FIRING");
        // A power change meanwhile fires nothing.
        dialog->sbLaserValue->setValue(20.0);
        EXPECT_TRUE(boxes.titles.isEmpty());
        if (!givenUp) {
            ASSERT_TRUE(processUntil([&] { return sentSince() == "fire 12.5\nfire off\n"; }, kHangMs))
                << sentSince().constData();
            EXPECT_FALSE(dialog->fireOffPending());
            EXPECT_FALSE(dialog->pbFireLaser->isChecked());
            EXPECT_EQ(dialog->pbFireLaser->text(), "Laser off");
            EXPECT_TRUE(boxes.titles.isEmpty());
            continue;
        }
        ASSERT_TRUE(processUntil([&] { return !boxes.titles.isEmpty(); }, kHangMs));
        EXPECT_EQ(boxes.titles.last(), "Test Fire");
        EXPECT_TRUE(boxes.texts.last().contains("could not be switched off")) << boxes.texts.last().toStdString();
        EXPECT_EQ(boxes.icons.last(), AlertBoxIcon::Critical);
        EXPECT_TRUE(dialog->fireOffPending());
        EXPECT_TRUE(dialog->pbFireLaser->isChecked());
        EXPECT_EQ(sentSince(), "fire 12.5\n");
        // Closing with the off owed to the still busy card is not silent.
        QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(boxes.titles.size(), 2);
    }
}

TEST(Faelite2TestFire, ClosingWithoutFiringSwitchesOffOnceAndNoProtocolSendsNothing)
{
    RecordingProtocol protocol(QStringLiteral("Faelite Pro"));
    {
        Faelite2TestFire dialog(nullptr, &protocol, nullptr);
        dialog.show();
        dialog.reject();
    }
    EXPECT_EQ(protocol.calls, QStringList{"sendCommand(fire off, no wait)"});
    // Made without a protocol (the factory with none): gone without a word.
    auto bare = makeDialog<Faelite2TestFire>(nullptr, nullptr, nullptr);
    bare->show();
    QTest::mouseClick(bare->pbFireLaser, Qt::LeftButton);
    bare.reset();
}

TEST(Faelite2TestFire, MacrosShowTheirCaptionsRunAsJobsAndAreEditedByRightClick)
{
    RecordingProtocol protocol(QStringLiteral("Faelite 2 / Core"));
    protocol.sendResult = 0; // taken
    LaserDevice device;
    device.setSettingString("MacroA_Label", "Home");
    device.setSettingString("MacroA_Content", "G28\n");
    device.setSettingFloat("MacroB_Label", 3.0f);     // not a string: as missing
    device.setSettingFloat("MacroB_Content", 1.0f);   // likewise: clicking does nothing
    ScriptedDialogs dialogs;
    AlertRecorder boxes;
    {
        Faelite2TestFire dialog(nullptr, &protocol, &device);
        dialog.show();
        EXPECT_EQ(dialog.pbMacro[0]->text(), "Home");
        EXPECT_EQ(dialog.pbMacro[1]->text(), "MacroB");
        EXPECT_EQ(dialog.pbMacro[4]->text(), "MacroE");

        QTest::mouseClick(dialog.pbMacro[0], Qt::LeftButton);
        QTest::mouseClick(dialog.pbMacro[1], Qt::LeftButton);
        QTest::mouseClick(dialog.pbMacro[4], Qt::LeftButton); // no content
        ASSERT_EQ(protocol.sent.size(), 1);
        EXPECT_EQ(protocol.sent[0].data, QByteArray("G28\n"));
        EXPECT_FALSE(protocol.sent[0].flag);
        EXPECT_TRUE(protocol.sent[0].last);
        EXPECT_TRUE(boxes.titles.isEmpty());
        // Not while a job runs, not while disconnected, and one the protocol
        // refuses (its wait for the last answer ran out): each said.
        const struct
        {
            const char *name;
            bool busy, connected;
            int result;
            const char *word;
            qsizetype handed;
        } refused[] = {
            {"busy", true, true, 0, "machine is busy", 0},
            {"disconnected", false, false, 0, "not connected", 0},
            {"not answering", false, true, 2, "not answering", 1},
        };
        for (const auto &r : refused) {
            SCOPED_TRACE(r.name);
            boxes.titles.clear();
            boxes.texts.clear();
            protocol.busy = r.busy;
            protocol.connected = r.connected;
            protocol.sendResult = r.result;
            const qsizetype before = protocol.sent.size();
            QTest::mouseClick(dialog.pbMacro[0], Qt::LeftButton);
            protocol.busy = false;
            protocol.connected = true;
            protocol.sendResult = 0;
            EXPECT_EQ(protocol.sent.size() - before, r.handed);
            ASSERT_EQ(boxes.titles, QStringList{"Test Fire"});
            EXPECT_TRUE(boxes.texts[0].contains("macro was not sent")) << boxes.texts[0].toStdString();
            EXPECT_TRUE(boxes.texts[0].contains(r.word)) << boxes.texts[0].toStdString();
        }
        protocol.sent.clear();

        // A right click edits: the new caption shows at once.
        QString shownLabel;
        dialogs.answer("MacroEditDialog", [&shownLabel](QDialog &d) {
            auto &editor = static_cast<MacroEditDialog &>(d);
            shownLabel = editor.leLabel->text();
            editor.leLabel->setText(QStringLiteral("  Focus "));
            editor.teContent->setPlainText(QStringLiteral("G0 Z5"));
            return int(QDialog::Accepted);
        });
        rightClick(dialog.pbMacro[4]);
        EXPECT_EQ(shownLabel, "MacroE");
        EXPECT_EQ(dialog.pbMacro[4]->text(), "Focus");
        QString content;
        ASSERT_TRUE(device.getSettingString("MacroE_Content", content));
        EXPECT_EQ(content, "G0 Z5\n");

        // An empty label keeps the caption; a rejected edit changes nothing.
        dialogs.answer("MacroEditDialog", [](QDialog &d) {
            auto &editor = static_cast<MacroEditDialog &>(d);
            editor.leLabel->clear();
            editor.teContent->setPlainText(QStringLiteral("M5\n"));
            return int(QDialog::Accepted);
        });
        rightClick(dialog.pbMacro[0]);
        EXPECT_EQ(dialog.pbMacro[0]->text(), "Home");
        ASSERT_TRUE(device.getSettingString("MacroA_Content", content));
        EXPECT_EQ(content, "M5\n");
        dialogs.answer("MacroEditDialog", [](QDialog &d) {
            static_cast<MacroEditDialog &>(d).leLabel->setText(QStringLiteral("Never"));
            return int(QDialog::Rejected);
        });
        rightClick(dialog.pbMacro[0]);
        EXPECT_EQ(dialog.pbMacro[0]->text(), "Home");
    }
    // The next opening shows the edited caption.
    Faelite2TestFire again(nullptr, &protocol, &device);
    again.show();
    EXPECT_EQ(again.pbMacro[4]->text(), "Focus");
}

// A macro pressed while the laser fires at 30: "fire off" reaches the card
// before the macro's line, and the button reads off. A machine that does
// not take the off gets no macro, and the user is told.
TEST(Faelite2TestFire, AMacroSwitchesAFiringLaserOffFirst)
{
    {
        CardRig<Protocol_Faelite2> rig;
        rig.protocol.settleSteps = 1;
        ASSERT_TRUE(rig.start());
        rig.device.setSettingString("MacroA_Content", "G0 X100 Y100\n");
        AlertRecorder boxes;
        const qsizetype from = rig.fake->grbl.received().size();
        auto sentSince = [&] { return rig.fake->grbl.received().mid(from); };
        Faelite2TestFire dialog(nullptr, &rig.protocol, &rig.device);
        dialog.show();
        dialog.sbLaserValue->setValue(30.0);
        QTest::mouseClick(dialog.pbFireLaser, Qt::LeftButton);
        ASSERT_TRUE(pollUntil([&] { return sentSince() == "fire 30\n"; }, kHangMs)) << sentSince().constData();
        ASSERT_TRUE(rig.idle());
        QTest::mouseClick(dialog.pbMacro[0], Qt::LeftButton);
        ASSERT_TRUE(pollUntil([&] { return sentSince().contains("G0 X100 Y100\n"); }, kHangMs))
            << sentSince().constData();
        EXPECT_EQ(sentSince(), QByteArray("fire 30\nfire off\nG0 X100 Y100\n"));
        EXPECT_FALSE(dialog.pbFireLaser->isChecked());
        EXPECT_EQ(dialog.pbFireLaser->text(), "Laser off");
        EXPECT_TRUE(boxes.titles.isEmpty());
    }
    RecordingProtocol protocol(QStringLiteral("Faelite 2 / Core"));
    LaserDevice device;
    device.setSettingString("MacroA_Content", "G0 X100 Y100\n");
    AlertRecorder boxes;
    Faelite2TestFire dialog(nullptr, &protocol, &device);
    dialog.show();
    QTest::mouseClick(dialog.pbFireLaser, Qt::LeftButton);
    protocol.sendAnswer = false;
    QTest::mouseClick(dialog.pbMacro[0], Qt::LeftButton);
    EXPECT_TRUE(protocol.sent.isEmpty());
    ASSERT_EQ(boxes.titles, QStringList{"Test Fire"});
    EXPECT_TRUE(boxes.texts.first().contains("macro was not sent")) << boxes.texts.first().toStdString();
    EXPECT_TRUE(dialog.pbFireLaser->isChecked());
    EXPECT_EQ(dialog.pbFireLaser->text(), "Laser FIRING");
    protocol.sendAnswer = true;
}

// The card holds its answers past the wait (the user's second): a macro
// while the fire's off goes unanswered is not sent, nor one while the card
// still owes the answer to the macro before; each is said. The card's late
// answers then come, and no held macro goes out after them.
TEST(Faelite2TestFire, AMacroTheCardDoesNotTakeInTimeIsSaidWithWhy)
{
    for (const bool firing : {true, false}) {
        SCOPED_TRACE(firing ? "the off's answer held" : "the macro before unanswered");
        CardRig<Protocol_Faelite2> rig;
        rig.protocol.settleSteps = 1;
        ASSERT_TRUE(rig.start());
        rig.device.setSettingString("MacroA_Content", "G0 X100 Y100\n");
        rig.device.setSettingString("MacroB_Content", "G0 X5\n");
        AlertRecorder boxes;
        const qsizetype from = rig.fake->grbl.received().size();
        auto sentSince = [&] { return rig.fake->grbl.received().mid(from); };
        Faelite2TestFire dialog(nullptr, &rig.protocol, &rig.device);
        dialog.show();
        QByteArray before;
        if (firing) {
            dialog.sbLaserValue->setValue(30.0);
            QTest::mouseClick(dialog.pbFireLaser, Qt::LeftButton);
            before = "fire 30\nfire off\n";
        } else {
            QTest::mouseClick(dialog.pbMacro[1], Qt::LeftButton);
            before = "G0 X5\n";
        }
        ASSERT_TRUE(pollUntil([&] { return sentSince().size() > 0; }, kHangMs));
        ASSERT_TRUE(rig.idle());
        const UserAnswerWait userWait;
        rig.fake->replyDelayMs = 4 * Protocol_GCode_Base::kAnswerWaitMs;
        if (!firing) {
            // Its answer owed: the card is busy with it.
            QTest::mouseClick(dialog.pbMacro[1], Qt::LeftButton);
            ASSERT_TRUE(pollUntil([&] { return rig.protocol.isBusy(); }, kHangMs));
            before += "G0 X5\n";
        }
        QTest::mouseClick(dialog.pbMacro[0], Qt::LeftButton);
        ASSERT_EQ(boxes.titles, QStringList{"Test Fire"});
        EXPECT_TRUE(boxes.texts[0].contains(firing ? "could not be switched off first" : "machine is busy"))
            << boxes.texts[0].toStdString();
        EXPECT_EQ(dialog.pbFireLaser->isChecked(), firing);
        // The late answers come; the refused macro never follows them.
        rig.fake->replyDelayMs = 0;
        ASSERT_TRUE(pollUntil([&] { return sentSince().startsWith(before) && rig.idle(); }, kHangMs))
            << sentSince().constData();
        EXPECT_EQ(sentSince(), before);
        EXPECT_FALSE(sentSince().contains("G0 X100"));
    }
}

TEST(FaeliteChooserDialog, EachModelButtonReturnsItsDeviceTypeAndCancelNone)
{
    const struct
    {
        QPushButton *FaeliteChooserDialog::*button;
        const char *caption;
        const char *typeName;
    } cases[] = {
        {&FaeliteChooserDialog::pbFaelitePro, "Faelite Pro", "Faelite Pro"},
        {&FaeliteChooserDialog::pbFaelite2, "Faelite 2", "Faelite 2 / Core"},
        {&FaeliteChooserDialog::pbFaeliteA4, "Faelite 1 - A4", "Faelite 1 A4"},
        {&FaeliteChooserDialog::pbFaeliteA3, "Faelite 1 - A3", "Faelite 1 A3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typeName);
        FaeliteChooserDialog dialog;
        dialog.show();
        QPushButton *button = dialog.*c.button;
        EXPECT_EQ(button->text(), c.caption);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_EQ(dialog.deviceTypeName(), c.typeName);
    }
    FaeliteChooserDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_TRUE(dialog.deviceTypeName().isEmpty());
}

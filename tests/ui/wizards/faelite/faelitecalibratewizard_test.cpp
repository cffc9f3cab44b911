// The Faelite focus calibrations: the program the Faelite 2 burns (checked
// against its layout line by line), the tray's Z rewrite, the detection of
// the first page, the value pages, and the Faelite Pro's focus check on the
// real protocol over the fake firmware.

#include "ui/wizards/faelite/faelitecalibratewizard.h"

#include "CoreGui/laser/faelite/faelitecardrig.h"
#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "support/waitfor.h"
#include "tests/fakes/recordingconnection.h"
#include "tests/fakes/recordingjobroadhost.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using faelitetest::CardRig;

namespace {

QByteArray resourceProgram()
{
    QFile file(QLatin1String(Faelite2CalibrateWizard::kProgram));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The word's number in a G-code line, NAN when the line has none.
double word(const QByteArray &line, char letter)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]*\\.?[0-9]+"));
    for (const QByteArray &part : line.split(' ')) {
        if (part.size() > 1 && part[0] == letter) {
            const QRegularExpressionMatch m = number.match(QString::fromLatin1(part.mid(1)));
            if (m.hasMatch())
                return m.captured(0).toDouble();
        }
    }
    return NAN;
}

QString sentProgram(const QByteArray &program)
{
    return QStringLiteral("sendGCodeToController(%1, file, run, more)").arg(QString::fromLatin1(program));
}

struct CalibrationRig
{
    CalibrationRig()
    {
        setJobRoadHost(&host);
        connection.setOpen(true);
        appState().connection = &connection;
    }
    ~CalibrationRig()
    {
        setJobRoadHost(nullptr);
        appState().connection = nullptr;
    }
    RecordingJobRoadHost host;
    RecordingConnection connection;
    LaserDevice device;
};

} // namespace

// The program's layout: set-up, the ramp, seventeen lines at X 218 + 4k
// burnt at Z k (even k up from Y 140 to 155, odd k down, k = 10 to 157),
// each label at its line's Z in its row (odd k 159-163, even k 166-170)
// within a few mm of its line, and the finishing lines with the beeps.
TEST(Faelite2Calibration, TheProgramBurnsTheRampTheSeventeenLinesAndTheirLabels)
{
    const QByteArray program = resourceProgram();
    ASSERT_FALSE(program.isEmpty());
    ASSERT_TRUE(program.endsWith('\n'));
    QList<QByteArray> lines = program.chopped(1).split('\n');
    const QList<QByteArray> head{"G00 G17 G40 G21 G54", "G90", "G4 P1", "M3", "G0 X218 Y136 Z0",
                                 "G1 X282 Z16 F1000 S.80"};
    const QList<QByteArray> tail{"G1 S0",       "M5",          "M2",          "G21",          "G0 Z50",
                                 "G0 X0 Y300",  "M911 G4P0.5", "M912 G4P0.1", "M911 G4P0.1", "M912 G4P0.05",
                                 "M911 G4P0.1", "M912",        "M2"};
    ASSERT_GT(lines.size(), head.size() + 34 + tail.size());
    EXPECT_EQ(lines.mid(0, head.size()), head);
    EXPECT_EQ(lines.mid(lines.size() - tail.size()), tail);
    for (int k = 0; k <= 16; ++k) {
        SCOPED_TRACE(k);
        const int x = 218 + 4 * k;
        const int from = k % 2 ? 155 : 140;
        const int to = k == 10 ? 157 : (k % 2 ? 140 : 155);
        EXPECT_EQ(lines[head.size() + 2 * k], QStringLiteral("G0 X%1 Y%2 Z%3").arg(x).arg(from).arg(k).toLatin1());
        EXPECT_EQ(lines[head.size() + 2 * k + 1], QStringLiteral("G1 Y%1").arg(to).toLatin1());
    }
    const QList<QByteArray> labels = lines.mid(head.size() + 34, lines.size() - head.size() - 34 - tail.size());
    ASSERT_FALSE(labels.isEmpty());
    double z = NAN;
    QList<int> labelled;
    for (const QByteArray &line : labels) {
        SCOPED_TRACE(line.constData());
        ASSERT_TRUE(line.startsWith("G0 X") || line.startsWith("G1 X"));
        if (!std::isnan(word(line, 'Z'))) {
            z = word(line, 'Z');
            labelled << int(z);
        }
        ASSERT_FALSE(std::isnan(z)); // every label starts at its line's height
        const int k = int(z);
        const double y = word(line, 'Y');
        const double x = word(line, 'X');
        if (k % 2) {
            EXPECT_TRUE(y >= 159.0 - 1e-9 && y <= 163.0 + 1e-9) << y;
        } else {
            EXPECT_TRUE(y >= 166.0 - 1e-9 && y <= 170.0 + 1e-9) << y;
        }
        // The widest label, "-10", is 16 glyph units of 3.5 / 8 mm: 7 mm.
        EXPECT_LE(std::abs(x - (218 + 4 * k)), 3.5 + 1e-9);
    }
    QList<int> all;
    for (int k = 0; k <= 16; ++k)
        all << k;
    EXPECT_EQ(labelled, all);
}

TEST(Faelite2Calibration, TheTrayRaisesEveryZButTheClearance)
{
    const struct
    {
        QByteArray in, out;
    } cases[] = {
        {"G1 X282 Z16 F1000 S.80", "G1 X282 Z32 F1000 S.80"},
        {"G0 X218 Y140 Z0", "G0 X218 Y140 Z16"},
        {"G0 Z50", "G0 Z50"},
        {"G0 Z", "G0 Z16"},
        {"G0 Z X1", "G0 Z16 X1"},
        {"Z5Z7\nz5 Z50.5", "Z21Z23\nz5 Z50.5"},
        {"G1 X12 Y34", "G1 X12 Y34"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(raiseCalibrationZ(c.in, 16), c.out) << c.in.constData();

    // On the program: only the Z words change, each by 16, the clearance not.
    const QList<QByteArray> plain = resourceProgram().split('\n');
    const QList<QByteArray> raised = raiseCalibrationZ(resourceProgram(), 16).split('\n');
    ASSERT_EQ(plain.size(), raised.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(plain[i].constData());
        const double z = word(plain[i], 'Z');
        if (std::isnan(z)) {
            EXPECT_EQ(raised[i], plain[i]);
        } else {
            EXPECT_EQ(word(raised[i], 'Z'), z == 50 ? 50 : z + 16);
            static const QRegularExpression zWord(QStringLiteral("Z[0-9]+"));
            EXPECT_EQ(QString::fromLatin1(raised[i]).replace(zWord, QStringLiteral("Z")),
                      QString::fromLatin1(plain[i]).replace(zWord, QStringLiteral("Z")));
        }
    }
}

TEST(Faelite2Calibration, TheFirstPageFollowsTheMachine)
{
    CalibrationRig rig;
    for (bool connected : {true, false}) {
        SCOPED_TRACE(connected);
        rig.connection.setOpen(connected);
        Faelite2CalibrateWizard wizard(nullptr, &rig.device);
        wizard.show();
        EXPECT_TRUE(wizard.lblConnectStatus->text().startsWith("<html>"));
        wizard.checkDetection();
        EXPECT_EQ(wizard.lblConnectStatus->text(),
                  connected ? "Faelite detected. You are ready to start the calibration process."
                            : "Faelite not detected. Ensure it is turned on and connected via USB.");
        QAbstractButton *next = wizard.button(QWizard::NextButton);
        EXPECT_EQ(next->isEnabled(), connected);
        rig.connection.setOpen(!connected);
        wizard.checkDetection();
        EXPECT_EQ(next->isEnabled(), !connected);
        appState().connection = nullptr;
        wizard.checkDetection();
        EXPECT_FALSE(next->isEnabled());
        appState().connection = &rig.connection;
        rig.connection.setOpen(true);
        // The timer does it within its period.
        ASSERT_TRUE(QTest::qWaitFor([&] { return next->isEnabled(); }, 20 * Faelite2CalibrateWizard::kTickMs));
    }
}

TEST(Faelite2Calibration, EachEntryToTheValuePageBurnsTheProgramForTheSupport)
{
    CalibrationRig rig;
    const QByteArray program = resourceProgram();
    for (int support : {0, 1}) {
        SCOPED_TRACE(support);
        rig.host.calls.clear();
        Faelite2CalibrateWizard wizard(nullptr, &rig.device);
        wizard.show();
        wizard.checkDetection();
        EXPECT_EQ(wizard.cbSupportHeight->itemText(0), "Silicone Mats (10mm)");
        EXPECT_EQ(wizard.cbSupportHeight->itemText(1), "Metal Cutting Tray (26mm)");
        EXPECT_EQ(wizard.cbSupportHeight->currentIndex(), 0);
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        wizard.cbSupportHeight->setCurrentIndex(support);
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        EXPECT_TRUE(rig.host.calls.isEmpty());
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        ASSERT_EQ(wizard.currentId(), 4);
        const QString expected = sentProgram(support ? raiseCalibrationZ(program, 16) : program);
        EXPECT_EQ(rig.host.calls, QStringList{expected});
        // Back and on again: the card is burnt again.
        QTest::mouseClick(wizard.button(QWizard::BackButton), Qt::LeftButton);
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        EXPECT_EQ(rig.host.calls, (QStringList{expected, expected}));
    }

    // A program that cannot be read sends nothing.
    rig.host.calls.clear();
    Faelite2CalibrateWizard wizard(nullptr, &rig.device);
    wizard.programPath = QStringLiteral(":/res/faelite/no-such-program.gc");
    wizard.show();
    for (int page = 0; page < 4; ++page)
        wizard.next();
    ASSERT_EQ(wizard.currentId(), 4);
    EXPECT_TRUE(rig.host.calls.isEmpty());
}

// A program the machine did not take burnt nothing: the value page says so
// and Next does not move on (nor store a value read off an old burn) until
// Back and Next have sent it again and it was taken.
TEST(Faelite2Calibration, ARefusedProgramKeepsTheValuePageUntilItIsTaken)
{
    CalibrationRig rig;
    rig.device.setSettingFloat("CalibrationZOffset", 1.0f);
    rig.host.gcodeAnswers = {kGCodeNotTaken};
    Faelite2CalibrateWizard wizard(nullptr, &rig.device);
    wizard.show();
    for (int page = 0; page < 4; ++page)
        wizard.next();
    ASSERT_EQ(wizard.currentId(), 4);
    QLabel *failure = FaeliteCalibrateWizardBase::failureLabel(wizard.currentPage());
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_TRUE(failure->text().contains("did not take the calibration program")) << failure->text().toStdString();
    wizard.sbCalibrateVertical->setValue(3.0);
    QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
    EXPECT_EQ(wizard.currentId(), 4);
    float stored = 0.0f;
    ASSERT_TRUE(rig.device.getSettingFloat("CalibrationZOffset", stored));
    EXPECT_EQ(stored, 1.0f);

    QTest::mouseClick(wizard.button(QWizard::BackButton), Qt::LeftButton);
    QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
    ASSERT_EQ(wizard.currentId(), 4);
    EXPECT_EQ(rig.host.calls.size(), 2);
    EXPECT_FALSE(failure->isVisible());
    QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
    EXPECT_EQ(wizard.currentId(), 5);
}

TEST(Faelite2Calibration, TheValuePageStartsFromTheStoredValueAndStoresTheMeanOnNext)
{
    CalibrationRig rig;
    const struct
    {
        double stored;
        double shown;
    } cases[] = {{20.0, 15.0}, {-12.0, -10.0}, {2.34, 2.3}, {1.0, 1.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        rig.device.setSettingFloat("CalibrationZOffset", float(c.stored));
        Faelite2CalibrateWizard wizard(nullptr, &rig.device);
        wizard.show();
        for (int page = 0; page < 4; ++page)
            wizard.next();
        EXPECT_DOUBLE_EQ(wizard.sbCalibrateVertical->value(), c.shown);
        EXPECT_DOUBLE_EQ(wizard.sbCalibrateHorizontal->value(), c.shown);
        wizard.sbCalibrateVertical->setValue(2.0);
        wizard.sbCalibrateHorizontal->setValue(3.0);
        EXPECT_EQ(wizard.lblComputedCalibration->text(), "Computed calibration value: 2.5 mm");
        float stored = 0.0f;
        ASSERT_TRUE(rig.device.getSettingFloat("CalibrationZOffset", stored));
        EXPECT_FLOAT_EQ(stored, float(c.stored)); // not before the page is left
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        ASSERT_TRUE(rig.device.getSettingFloat("CalibrationZOffset", stored));
        EXPECT_EQ(stored, 2.5f);
    }
    // Not a number: the page starts from 0.
    rig.device.setSettingString("CalibrationZOffset", "high");
    Faelite2CalibrateWizard wizard(nullptr, &rig.device);
    wizard.show();
    wizard.sbCalibrateVertical->setValue(4.0);
    for (int page = 0; page < 4; ++page)
        wizard.next();
    EXPECT_EQ(wizard.sbCalibrateVertical->value(), 0.0);
}

TEST(Faelite3Calibration, EachEntryToTheButtonPageAsksForTheFocusCheckAndFinishStores)
{
    CardRig<Protocol_Faelite3> rig;
    rig.protocol.settleSteps = 1;
    ASSERT_TRUE(rig.start());
    appState().protocol = &rig.protocol;
    appState().connection = &rig.connection;
    rig.card.put("/system/focuscheck.bin", "pattern");
    rig.device.setSettingFloat("CalibrationZOffset", 1.5f);
    const qsizetype from = rig.fake->grbl.received().size();
    // Less the status queries with which a card job's hold follows it.
    auto sentSince = [&] { return rig.fake->grbl.received().mid(from).replace("?\n", ""); };
    {
        Faelite3CalibrateWizard wizard(nullptr, &rig.device);
        wizard.show();
        wizard.checkDetection();
        EXPECT_EQ(wizard.windowTitle(), "Faelite Pro Calibration");
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        EXPECT_TRUE(sentSince().isEmpty());
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        ASSERT_TRUE(pollUntil([&] { return sentSince() == "M23 /system/focuscheck.bin\n"; }, kHangMs))
            << sentSince().constData();
        ASSERT_TRUE(rig.idle()); // the user reads the page; the machine answers
        // The check plays on the card, which holds the machine until its
        // reports let it go.
        ASSERT_TRUE(pollUntil([&] { return !rig.protocol.isBusy(); }, kHangMs));
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        ASSERT_EQ(wizard.currentId(), 3);
        EXPECT_EQ(wizard.sbCalibrate->value(), 1.5);
        QTest::mouseClick(wizard.button(QWizard::BackButton), Qt::LeftButton);
        ASSERT_EQ(wizard.currentId(), 2);
        ASSERT_TRUE(pollUntil([&] { return sentSince() == "M23 /system/focuscheck.bin\nM23 /system/focuscheck.bin\n"; },
                              kHangMs))
            << sentSince().constData();
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        wizard.sbCalibrate->setValue(-2.5);
        QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton);
        EXPECT_EQ(wizard.result(), int(QDialog::Accepted));
    }
    float stored = 0.0f;
    ASSERT_TRUE(rig.device.getSettingFloat("CalibrationZOffset", stored));
    EXPECT_EQ(stored, -2.5f);
    EXPECT_EQ(rig.card.commands().count("M23 /system/focuscheck.bin"), 2);
    appState().protocol = nullptr;
    appState().connection = nullptr;
}

// A focus check the machine does not take (here: it has gone) loads no
// pattern for its button: the page says so and does not move on.
TEST(Faelite3Calibration, ARefusedFocusCheckKeepsTheButtonPage)
{
    CardRig<Protocol_Faelite3> rig;
    ASSERT_TRUE(rig.start());
    appState().protocol = &rig.protocol;
    appState().connection = &rig.connection;
    rig.device.setSettingFloat("CalibrationZOffset", 1.5f);
    {
        Faelite3CalibrateWizard wizard(nullptr, &rig.device);
        wizard.show();
        wizard.checkDetection();
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        ASSERT_EQ(wizard.currentId(), 1);
        rig.protocol.stopThread(); // the link to the machine is gone
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        ASSERT_EQ(wizard.currentId(), 2);
        QLabel *failure = FaeliteCalibrateWizardBase::failureLabel(wizard.currentPage());
        ASSERT_NE(failure, nullptr);
        EXPECT_TRUE(failure->isVisible());
        EXPECT_TRUE(failure->text().contains("did not take the focus check")) << failure->text().toStdString();
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        EXPECT_EQ(wizard.currentId(), 2);
    }
    EXPECT_EQ(rig.card.commands().count("M23 /system/focuscheck.bin"), 0);
    appState().protocol = nullptr;
    appState().connection = nullptr;
}

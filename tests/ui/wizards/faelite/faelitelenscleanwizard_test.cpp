// The Faelite 2 lens cleanings on a recording job road: which moves go out
// on Next, Back and Finish, the first page's connection check, and the
// pages that stay put when the machine did not take a move.

#include "ui/wizards/faelite/faelitelenscleanwizard.h"

#include "app/core/appstate.h"
#include "support/alertrecorder.h"
#include "tests/fakes/recordingconnection.h"
#include "tests/fakes/recordingjobroadhost.h"

#include <QAbstractButton>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kLower = QStringLiteral("sendGCodeToController(G0Z-10\nG28.3Z0\n, file, run, more)");
const QString kRaise = QStringLiteral("sendGCodeToController(G0Z60\nG28.3Z50\n, file, run, more)");
const QString kStart = QStringLiteral("sendGCodeToController(G0X250Y150\nG0Z-10\nG28.3Z0\n, file, run, more)");
const QString kPark = QStringLiteral("sendGCodeToController(G0Z60\nG28.3Z50\nG0X0Y300\n, file, run, more)");

struct LensRig
{
    LensRig()
    {
        setJobRoadHost(&host);
        connection.setOpen(true);
        appState().connection = &connection;
    }
    ~LensRig()
    {
        setJobRoadHost(nullptr);
        appState().connection = nullptr;
    }
    RecordingJobRoadHost host;
    RecordingConnection connection;
    AlertRecorder boxes;
};

void click(QWizard &wizard, QWizard::WizardButton which)
{
    QAbstractButton *button = wizard.button(which);
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << int(which);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

TEST(FaeliteLensCleanWizard, EachStepMovesTheUnitOnceAndFinishParksIt)
{
    LensRig rig;
    FaeliteLensCleanWizard wizard;
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), "Faelite 2 Lens Clean Wizard");
    EXPECT_EQ(wizard.buttonText(QWizard::NextButton), "Continue");
    EXPECT_FALSE(wizard.button(QWizard::CancelButton)->isVisible());
    wizard.checkConnection();
    click(wizard, QWizard::NextButton);
    EXPECT_EQ(rig.host.calls, QStringList{kStart});
    click(wizard, QWizard::BackButton); // page 1 to 0: nothing
    EXPECT_EQ(wizard.currentId(), 0);
    EXPECT_EQ(rig.host.calls, QStringList{kStart});
    click(wizard, QWizard::NextButton); // again: the move once more
    EXPECT_EQ(rig.host.calls, (QStringList{kStart, kStart}));
    rig.host.calls.clear();

    // Forward to the end, with the two ways back on the way.
    click(wizard, QWizard::NextButton); // 1 -> 2
    click(wizard, QWizard::NextButton); // 2 -> 3: raise
    click(wizard, QWizard::BackButton); // 3 -> 2: lower
    click(wizard, QWizard::NextButton); // raise again
    for (int page = 3; page < 9; ++page)
        click(wizard, QWizard::NextButton);
    ASSERT_EQ(wizard.currentId(), 9);
    click(wizard, QWizard::NextButton); // 9 -> 10: lower
    click(wizard, QWizard::BackButton); // 10 -> 9: raise
    click(wizard, QWizard::NextButton); // lower again
    click(wizard, QWizard::NextButton); // 10 -> 11
    ASSERT_EQ(wizard.currentId(), 11);
    EXPECT_EQ(rig.host.calls, (QStringList{kRaise, kLower, kRaise, kLower, kRaise, kLower}));
    rig.host.calls.clear();
    click(wizard, QWizard::FinishButton);
    EXPECT_EQ(rig.host.calls, QStringList{kPark});
    EXPECT_EQ(wizard.result(), int(QDialog::Accepted));
    EXPECT_TRUE(rig.boxes.titles.isEmpty());
}

TEST(FaeliteLensCleanWizard, ClosingOnTheLastPageSendsNothing)
{
    LensRig rig;
    FaeliteLensCleanWizard wizard;
    wizard.show();
    for (int page = 0; page < 11; ++page)
        wizard.next();
    ASSERT_EQ(wizard.currentId(), 11);
    rig.host.calls.clear();
    wizard.reject();
    EXPECT_TRUE(rig.host.calls.isEmpty());
}

// Every move re-zeroes Z: a refused one keeps the page and says so, on Next
// and on Back alike, and the user's retry sends it again.
TEST(FaeliteLensCleanWizard, ARefusedMoveKeepsThePageWithAWarning)
{
    LensRig rig;
    FaeliteLensCleanWizard wizard;
    wizard.show();
    wizard.checkConnection();
    rig.host.gcodeAnswers = {0, 2};
    click(wizard, QWizard::NextButton);
    click(wizard, QWizard::NextButton);
    click(wizard, QWizard::NextButton); // the raise, refused
    EXPECT_EQ(wizard.currentId(), 2);
    ASSERT_EQ(rig.boxes.titles.size(), 1);
    EXPECT_EQ(rig.boxes.titles[0], "The machine did not move");
    click(wizard, QWizard::NextButton); // taken now
    EXPECT_EQ(wizard.currentId(), 3);

    rig.host.gcodeAnswers = {2};
    click(wizard, QWizard::BackButton); // the lowering, refused
    EXPECT_EQ(wizard.currentId(), 3);
    EXPECT_EQ(rig.boxes.titles.size(), 2);
    EXPECT_EQ(rig.host.calls, (QStringList{kStart, kRaise, kRaise, kLower}));

    // Without a machine behind the road nothing is taken either.
    setJobRoadHost(nullptr);
    click(wizard, QWizard::BackButton);
    EXPECT_EQ(wizard.currentId(), 3);
    EXPECT_EQ(rig.boxes.titles.size(), 3);
}

TEST(FaeliteLensCleanWizard, TheFirstPageFollowsTheConnection)
{
    LensRig rig;
    FaeliteLensCleanWizard wizard;
    wizard.show();
    QAbstractButton *next = wizard.button(QWizard::NextButton);
    const struct
    {
        Connection *connection;
        bool open;
        bool enabled;
    } ticks[] = {
        {&rig.connection, true, true},  {&rig.connection, false, false}, {&rig.connection, true, true},
        {nullptr, false, false},        {&rig.connection, true, true},
    };
    for (const auto &t : ticks) {
        appState().connection = t.connection;
        rig.connection.setOpen(t.open);
        wizard.checkConnection();
        EXPECT_EQ(next->isEnabled(), t.enabled);
    }
    // Only the first page watches.
    wizard.next();
    appState().connection = nullptr;
    wizard.checkConnection();
    EXPECT_TRUE(next->isEnabled());
    // The real timer does the same within its period.
    wizard.back();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !next->isEnabled(); }, 20 * FaeliteLensCleanWizard::kTickMs));
}

TEST(FaeliteLensCleanWizard2, FivePagesAndNoMachineCommands)
{
    LensRig rig;
    FaeliteLensCleanWizard2 wizard;
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), "Faelite 2 Lens Clean Wizard (Gen 2)");
    EXPECT_EQ(wizard.pageIds(), (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(wizard.size(), QSize(970, 560));
    EXPECT_FALSE(wizard.pixmap(QWizard::BackgroundPixmap).isNull());
    for (int page = 0; page < 4; ++page)
        click(wizard, QWizard::NextButton);
    click(wizard, QWizard::FinishButton);
    EXPECT_EQ(wizard.result(), int(QDialog::Accepted));
    EXPECT_TRUE(rig.host.calls.isEmpty());
}

// The pictures the Faelite wizards show are in the resources and decode;
// the photographs' stand-ins are JPEG files written by our own encoder,
// whose flat blocks come back at their grey.
TEST(FaeliteWizardPictures, EveryPictureLoadsAndTheJpegBlocksKeepTheirGrey)
{
    QStringList names{":/res/faelite/ombrel_bulb_blur.png", ":/res/faelite/000_Title.png",
                      ":/res/faelite/FaelitePro_FocusBed.jpg", ":/res/faelite/FaelitePro_FunctionButton.jpg",
                      ":/res/faelite/FaelitePro_FocusCard.jpg", ":/res/faelite/gen2_lens_cap.jpg",
                      ":/res/faelite/gen2_lens_orientation.jpg", ":/res/faelite/gen2_lens_clean.jpg",
                      ":/res/faelite/gen2_lens_reinstall.jpg"};
    for (int n = 1; n <= 6; ++n)
        names << QStringLiteral(":/res/faelite/Calibration_Lineart_%1.png").arg(n, 2, 10, QLatin1Char('0'));
    for (int n = 2; n <= 11; ++n)
        names << QStringLiteral(":/res/faelite/%1_Step_%2.jpg").arg(n, 3, 10, QLatin1Char('0')).arg(n, 2, 10, QLatin1Char('0'));
    for (const QString &name : names)
        EXPECT_FALSE(QImage(name).isNull()) << name.toStdString();

    // The drawing of step 3: the background at 236, the laser unit at 90.
    const QImage step = QImage(QStringLiteral(":/res/faelite/003_Step_03.jpg"));
    ASSERT_EQ(step.size(), QSize(480, 240));
    EXPECT_NEAR(qGray(step.pixel(4, 4)), 236, 2);
    EXPECT_NEAR(qGray(step.pixel(240, 100)), 90, 2);
}

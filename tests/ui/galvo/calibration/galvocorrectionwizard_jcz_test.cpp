// The wizard's Start through the real main window's job road on the JCZ
// protocol and its fake board: the fitted pattern reaches the board thread's
// list, marked in the protocol's neutral 100 mm field.

#include "ui/galvo/calibration/galvocorrectionwizard.h"

#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "tests/CoreGui/laser/galvo/jcz/jczrig.h"
#include "tests/ui/mainwindow/actionskit.h"
#include "ui/galvo/galvowindowhost.h"

#include <QMutexLocker>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

using JT = Protocol_JCZFiber_Thread;

TEST(GalvoWizardJcz, StartMarksTheFittedBoxThroughTheWindowsJobRoad)
{
    ActionsFixture fixture;
    ASSERT_EQ(galvoWindowHost(), static_cast<GalvoWindowHost *>(&fixture.window));
    QStringList boxes;
    setAlertHandler([&](const AlertBoxRequest &b) {
        boxes << b.title;
        return b.defaultIndex < 0 ? 0 : b.defaultIndex;
    });

    // The board thread idle on an open link but not running: the job's list
    // stays queued for the test to read.
    JczRig rig;
    rig.openDirect();
    rig.thread->linkState = JT::kIdle;
    LaserDevice device;
    device.width = device.height = 300.0f;
    rig.owner.setDevice(&device);
    rig.owner.loadDeviceSettings();
    rig.thread->request = JT::kNoRequest;
    rig.thread->requestDone = true;
    appState().protocol = &rig.owner;
    appState().device = &device;
    appState().workspace.setBedSize(Point2(300.0f, 300.0f));

    {
        GalvoCorrectionWizard wizard(&fixture.window);
        EXPECT_EQ(rig.owner.settings.fieldSize, 100.0f); // neutral while the wizard is open
        ASSERT_TRUE(wizard.pbStart->isEnabled());
        // The idle thread would take the neutral field to the board now.
        EXPECT_EQ(rig.thread->request, JT::kResendParameters);
        rig.thread->request = JT::kNoRequest;
        rig.thread->requestDone = true;
        wizard.pbStart->click();
        EXPECT_EQ(rig.thread->request, JT::kStartList);
        EXPECT_EQ(appState().workspace.activeSize, Point2(300.0f, 300.0f));
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(", ").toStdString();

    std::vector<JczCmd> list;
    {
        QMutexLocker lock(&rig.thread->listMutex);
        for (const JT::QueueEntry &e : rig.thread->packetQueue) {
            const auto packet = FakeJczBoard::decodePacket(e.bytes);
            list.insert(list.end(), packet.begin(), packet.end());
        }
    }
    ASSERT_FALSE(list.empty());
    // The sides at 50 -+ 50 f of a 100 mm field: -+43.33 mm from the centre,
    // 65535 / 100 units per mm, about the board's centre 0x8000.
    const double inner = 0x8000 - 43.3333 * 655.35, outer = 0x8000 + 43.3333 * 655.35;
    int nearInner = 0, nearOuter = 0, marks = 0;
    for (const JczCmd &c : list) {
        if (c.opcode != 0x8005)
            continue;
        ++marks;
        for (int i = 0; i < 2; ++i) {
            nearInner += std::abs(c.p[i] - inner) < 3.0;
            nearOuter += std::abs(c.p[i] - outer) < 3.0;
        }
    }
    EXPECT_GE(marks, 6);
    EXPECT_GT(nearInner, 0);
    EXPECT_GT(nearOuter, 0);

    setAlertHandler(nullptr);
    appState().protocol = nullptr;
    appState().device = nullptr;
}

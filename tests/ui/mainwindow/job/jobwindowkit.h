#pragma once

// A window on a 100 x 100 bed with a protocol and a device of the test's
// own, and every box recorded and answered with its first button, for the
// framing, job-log and machine-file tests.

#include "model/document/laserdevice.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/ui/mainwindow/actionskit.h"

#include <gtest/gtest.h>

#include <memory>

template <class P = RecordingProtocol>
class JobWindowTest : public ::testing::Test
{
protected:
    explicit JobWindowTest(const QString &protocolName) : protocol(protocolName) {}
    // For a protocol that names itself.
    JobWindowTest() = default;
    void SetUp() override
    {
        fixture = std::make_unique<ActionsFixture>();
        appState().workspace.setBedSize(Point2(100.0f, 100.0f));
        appState().protocol = &protocol;
        appState().device = &device;
        setAlertHandler([this](const AlertBoxRequest &box) {
            boxes.append(box);
            return 0;
        });
    }
    void TearDown() override
    {
        setAlertHandler(nullptr);
        appState().protocol = nullptr;
        appState().device = nullptr;
        fixture.reset();
    }
    MainWindow &window() { return fixture->window; }
    QStringList titles() const
    {
        QStringList out;
        for (const AlertBoxRequest &b : boxes)
            out << b.title;
        return out;
    }

    CutSetting layer;
    P protocol;
    LaserDevice device;
    std::unique_ptr<ActionsFixture> fixture;
    QList<AlertBoxRequest> boxes;
};

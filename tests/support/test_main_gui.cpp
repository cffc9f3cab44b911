#include "CoreGui/laser/connection/portdiscovery.h"
#include "app/core/appstate.h"
#include "app/program/startup.h"
#include "platform/neighbourtable.h"
#include "support/answerwait.h"
#include "ui/mainwindow/mainwindow.h"
#include "vision/network/httpvisiondevicesource.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <clocale>

namespace {

// The threads of this process as the kernel lists them.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // The services the program installs at start, so that code under test
    // behaves as it does in the program.
    installLayerServices();
    // No network camera listener joins a group on this host's interfaces;
    // the namespace tests name their own.
    HTTPVisionDeviceSource::setListenInterfaceNames(QStringList());
    QApplication app(argc, argv);
    // No test reads or writes the user's own settings: a folder of the run
    // stands in unless a test chooses its own.
    QTemporaryDir settings;
    appState().settingsFolder = settings.path();
    // Nor does any open a serial port of this machine: tests list their own.
    setSystemSerialPortSource([] { return QList<SerialPortRecord>(); });
    // Nor pings, lists adapters or reads the neighbour table: the sweeps
    // see an empty network unless a test installs its own.
    neighbour::setSystemDefaults(false);
    // Nor does a machine's late answer, on a loaded machine, turn into a
    // refusal: the G-code answer wait ends only a hang.
    waitForLateAnswers();
    // Nor does a window's first show ask for the licence or a machine
    // unless the test asks for its start-up checks.
    MainWindow::queueStartupChecks = false;
    std::setlocale(LC_NUMERIC, "C");
    const int threadsBefore = threadCount();
    const int result = RUN_ALL_TESTS();
    // A worker a test joined (QThread::wait) may still be in its thread-exit
    // handlers, where OpenSSL frees the thread's random generators and error
    // queue. The program's exit handlers remove those handlers: a thread
    // still leaving then would leave its state behind. Bounded.
    QElapsedTimer leaving;
    leaving.start();
    while (threadCount() > threadsBefore && leaving.elapsed() < 500)
        QThread::msleep(2);
    return result;
}

#include "CoreGui/laser/connection/portdiscovery.h"
#include "app/core/appstate.h"
#include "app/program/startup.h"
#include "platform/neighbourtable.h"
#include "support/answerwait.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>

// Non-widget tests still paint, measure fonts and run event loops.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // The services the program installs at start, so that code under test
    // behaves as it does in the program.
    installLayerServices();
    QGuiApplication app(argc, argv);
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
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}

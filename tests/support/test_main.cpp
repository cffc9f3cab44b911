#include "app/program/startup.h"

#include <QGuiApplication>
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
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}

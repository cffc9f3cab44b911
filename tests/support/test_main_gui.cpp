#include "app/program/startup.h"
#include "vision/network/httpvisiondevicesource.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <clocale>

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
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}

// The shared benchmark application.

#include "bench/support/benchapp.h"

#include "app/program/startup.h"
#include "ui/mainwindow/mainwindow.h"
#include "vision/network/httpvisiondevicesource.h"

#include <QApplication>

#include <clocale>

QApplication *benchApplication()
{
    static const bool servicesInstalled = (installLayerServices(), true);
    (void)servicesInstalled;
    // Never destroyed: at exit its destructor would run after the statics of
    // Qt's font database it tears down, and crash.
    static QApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "vt_bench";
        static char *argv[] = {name, nullptr};
        auto *made = new QApplication(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        // No benchmark answers the licence and device questions of a
        // window's first show.
        MainWindow::queueStartupChecks = false;
        // Nor does a window's camera listener join a group on this host's
        // interfaces.
        HTTPVisionDeviceSource::setListenInterfaceNames(QStringList());
        return made;
    }();
    return app;
}

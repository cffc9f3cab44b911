// The one GUI application and font the text benchmarks share.

#include "bench/support/benchfont.h"

#include "app/program/startup.h"

#include <QFontDatabase>
#include <QGuiApplication>

QString benchFontFamily()
{
    // Never destroyed: at exit its destructor would run after the statics of
    // Qt's font database it tears down, and crash.
    static QGuiApplication *app = nullptr;
    static QString family;
    static const bool servicesInstalled = (installLayerServices(), true);
    (void)servicesInstalled;
    if (!app && !QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "vt_bench";
        static char *argv[] = {name, nullptr};
        app = new QGuiApplication(argc, argv);
    }
    if (family.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        family = QFontDatabase::applicationFontFamilies(id).value(0, QStringLiteral("DejaVu Sans"));
    }
    return family;
}

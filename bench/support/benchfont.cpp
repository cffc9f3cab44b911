// The font the text benchmarks share.

#include "bench/support/benchfont.h"

#include "bench/support/benchapp.h"

#include <QFontDatabase>
#include <QStringList>

QString benchFontFamily()
{
    static QString family;
    // Fonts can only be loaded once the application exists.
    benchApplication();
    if (family.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        // A failed load gives an empty family list, so the fixed name is cached instead.
        family = QFontDatabase::applicationFontFamilies(id).value(0, QStringLiteral("DejaVu Sans"));
    }
    return family;
}

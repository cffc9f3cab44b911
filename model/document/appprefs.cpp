// The preferences as one JSON object, for the support-data text that start-up
// builds once the main window exists.

#include "model/document/appprefs.h"

QJsonObject AppPrefs::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("OutputTolerance"), double(outputTolerance));
    o.insert(QStringLiteral("CurveTolerance"), double(curveTolerance));
    o.insert(QStringLiteral("UseImageCache"), useImageCache);
    o.insert(QStringLiteral("DockMoveAsGroup"), dockMoveAsGroup);
    o.insert(QStringLiteral("DockLockInner"), dockLockInner);
    o.insert(QStringLiteral("DockPadding"), double(dockPadding));
    o.insert(QStringLiteral("SHXPath"), shxFontFolder);
    return o;
}

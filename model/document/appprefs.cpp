// The preferences as one JSON object, for the support-data text that start-up
// builds once the main window exists.

#include "model/document/appprefs.h"

QJsonObject AppPrefs::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("OutputTolerance"), double(outputTolerance));
    o.insert(QStringLiteral("CurveTolerance"), double(curveTolerance));
    o.insert(QStringLiteral("UseImageCache"), useImageCache);
    return o;
}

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
    o.insert(QStringLiteral("DefaultFontName"), defaultFontName);
    o.insert(QStringLiteral("MatchToolLayerColors"), matchToolLayerColors);
    o.insert(QStringLiteral("GroupImportedShapes"), groupImportedShapes);
    o.insert(QStringLiteral("DXFUnits"), dxfUnits);
    o.insert(QStringLiteral("DXFAutoDetectUnits"), dxfAutoDetectUnits);
    o.insert(QStringLiteral("DXFAutoClose"), double(dxfAutoClose));
    o.insert(QStringLiteral("DxfIgnoreText"), dxfIgnoreText);
    o.insert(QStringLiteral("DXFExportArcs"), dxfExportArcs);
    o.insert(QStringLiteral("Hpgl_1000"), hpgl1000);
    o.insert(QStringLiteral("Svg96dpi"), svg96dpi);
    o.insert(QStringLiteral("SvgAutoDpi"), svgAutoDpi);
    o.insert(QStringLiteral("ImportHiddenAILayers"), importHiddenAILayers);
    return o;
}

// The least offset and slot-resizer dialogs.

#include "ui/dialogs/properties/shapetooldialogs.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"

#include <QDebug>

namespace {

constexpr float kMmPerInch = 25.4f;

// Units modes 2 to 5 show lengths in inches.
bool inchUnits(const AppPrefs &prefs)
{
    // Both ends are included; any other mode is taken as millimetres.
    const int mode = prefs.units();
    return mode >= 2 && mode <= 5;
}

} // namespace

OffsetDialog::OffsetDialog(QWidget *parent) : LeastDialog(parent, tr("Offset Shapes"))
{
    setObjectName(QStringLiteral("OffsetDialog"));
    if (const AppPrefs *prefs = appState().prefs) {
        // The unit is settled once, here. A stored 25.4 mm becomes 1.0 with the flag set; without
        // preferences the member defaults stand, 5.0 in millimetres.
        distanceInInches = inchUnits(*prefs);
        distance = distanceInInches ? prefs->offsetDistance / kMmPerInch : prefs->offsetDistance;
        direction = prefs->offsetDirection;
        corners = prefs->offsetCorners;
        outerOnly = prefs->offsetOuterOnly;
        selectOutput = prefs->offsetSelectOutput;
        deleteOriginals = prefs->offsetDeleteOriginals;
        optimizeOutput = prefs->offsetOptimizeOutput;
    }
}

void OffsetDialog::writePreferences(AppPrefs &prefs) const
{
    // Converts by the flag from construction and not by the present display units, because
    // distance is still in the unit it was loaded in. 1.0 with the flag set is written as 25.4.
    prefs.offsetDistance = distanceInInches ? distance * kMmPerInch : distance;
    prefs.offsetDirection = direction;
    prefs.offsetCorners = corners;
    prefs.offsetOuterOnly = outerOnly;
    prefs.offsetSelectOutput = selectOutput;
    prefs.offsetDeleteOriginals = deleteOriginals;
    prefs.offsetOptimizeOutput = optimizeOutput;
}

SlotResizerDialog::SlotResizerDialog(QWidget *parent) : LeastDialog(parent, tr("Resize Slots"))
{
    setObjectName(QStringLiteral("SlotResizerDialog"));
}

void SlotResizerDialog::setSelection(const QList<Shape *> &shapes)
{
    // Progress is not reported here, so there is no progress object and its range is empty.
    m_parameters.setShapes(shapes, nullptr, 0, 0);
}

void SlotResizerDialog::applyResult()
{
    qDebug() << "SlotResizerDialog: resizing the slots comes with the dialog's owner";
}

#pragma once

// Least form of the "Framing" dialog that keeps tracing a frame while the
// head rests, made and run through the dialog factory: it takes the frame
// its caller hands it and closes at once without framing. The framing
// dialogs' own work replaces it with the real dialog under the same name.

#include "app/core/point2.h"
#include "ui/dialogs/dialogfactory.h"

#include <QList>

class Protocol;
struct JobOptions;

class FrameContinuous : public LeastDialog
{
    Q_OBJECT
public:
    explicit FrameContinuous(QWidget *parent = nullptr);

    // Set by the caller before exec; none is owned, and the options live in
    // the caller's frame command for as long as the dialog runs.
    Protocol *protocol = nullptr;
    const JobOptions *options = nullptr;
    QList<Point2> path; // in the order the protocol traces it
    float speed = 0.0f;
    float power = 0.0f;
    bool laserOn = false;
};

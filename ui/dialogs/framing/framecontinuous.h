#pragma once

// The small "Framing" window of machines that frame by moving the head: it
// traces the frame again each time the head has come to rest, until the
// user presses OK. Made and run through the dialog factory.

#include "app/core/point2.h"

#include <QDialog>
#include <QList>

class Protocol;
class QDialogButtonBox;
class QLabel;
struct FrameOptions;

class FrameContinuous : public QDialog
{
    Q_OBJECT
public:
    explicit FrameContinuous(QWidget *parent = nullptr);
    ~FrameContinuous() override;

    // One pass of the poll; the 0 ms timer runs it on every event-loop pass.
    void poll();

    // Set by the caller before exec; none is owned, and the options live in
    // the caller's frame command for as long as the dialog runs.
    Protocol *protocol = nullptr;
    const FrameOptions *options = nullptr;
    QList<Point2> path; // in the order the protocol traces it
    float speed = 0.0f;
    float power = 0.0f;
    bool laserOn = false;

    QLabel *label_2 = nullptr;
    QLabel *label = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    int m_timerId = 0;
    bool m_havePosition = false;
    Point2 m_lastPosition;
};

// The frame runner's form, segment stepping, centre mode and the red-light
// tick.

#include "ui/galvo/rotary/rotaryrunner_frame.h"

#include "CoreGui/laser/galvo/galvosettings.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/units.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>

namespace {

// Shows a red-light outline of one rotary segment at a time and lets buttons or keys step through
// them. Each step goes through stepSegment: normally it stops the frame, turns the motor to the
// segment's target and frames again, while in centre mode the frame keeps running and stepCenter
// only shifts the outline. A zero-interval timer drives the frame loop, and its id, frameTimer,
// doubles as the flag that framing is on. lastSteps and lastFramed remember what the machine was
// last given, so unchanged targets and outlines are not sent again.
QPushButton *sliceButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(50);
    return b;
}

} // namespace

RotaryRunner_Frame::RotaryRunner_Frame(QWidget *parent) : QDialog(parent), m_keys(this)
{
    setObjectName(QStringLiteral("RotaryRunner_Frame"));
    setWindowTitle(tr("Rotary Framing"));
    resize(259, 120);
    pbPrevSlice = sliceButton(this, "pbPrevSlice", tr("Previous Slice"));
    pbNextSlice = sliceButton(this, "pbNextSlice", tr("Next Slice"));
    lblStatus = new QLabel(tr("Framing slice 1 of 5"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    auto *grid = new QGridLayout(this);
    grid->addWidget(pbPrevSlice, 0, 0);
    grid->addWidget(pbNextSlice, 0, 1);
    grid->addWidget(lblStatus, 1, 0, 1, 2);

    m_keys.target = this;
    // A focused push button uses the arrow keys itself to move the focus; the filter sees them
    // first.
    pbPrevSlice->installEventFilter(&m_keys);
    pbNextSlice->installEventFilter(&m_keys);
    // Finds the on_pbPrevSlice_clicked and on_pbNextSlice_clicked slots by object name, so the
    // buttons must exist and be named by now.
    QMetaObject::connectSlotsByName(this);
}

RotaryRunner_Frame::~RotaryRunner_Frame()
{
    // With a frame still running this calls into the protocol, which must therefore outlive the
    // dialog.
    stopFraming();
}

void RotaryRunner_Frame::stopFraming()
{
    if (!frameTimer)
        return;
    killTimer(frameTimer);
    frameTimer = 0;
    if (protocol)
        protocol->galvoStopFrameLoop();
    // The protocol forgets the outline with the frame: a restart on the same
    // segment hands it over again.
    lastFramed = -1;
}

void RotaryRunner_Frame::beginFrame(bool sendOutline)
{
    if (frameTimer)
        return;
    // Starts even without a protocol; the ticks then do nothing.
    frameTimer = startTimer(0, Qt::CoarseTimer);
    if (!protocol)
        return;
    protocol->galvoPrepare();
    if (sendOutline && segmentIndex != lastFramed) {
        protocol->galvoSetParams(segments.at(segmentIndex).outline, Point2(0.0f, 0.0f));
        lastFramed = segmentIndex;
    }
}

void RotaryRunner_Frame::startFraming()
{
    // Centre mode holds the outline back here because stepCenter sends it together with its
    // offset. The index check keeps beginFrame from reading past an empty list.
    beginFrame(!centerMode && segmentIndex < segments.size());
}

template <class Busy>
void RotaryRunner_Frame::waitWhile(Busy busy) const
{
    // Gives up after busyWaitTries sleeps without telling the caller, so the work that follows may
    // meet a machine still busy. The sleeps block the event loop, and no frame tick runs
    // meanwhile.
    for (int i = 0; i < busyWaitTries && busy(); ++i)
        QThread::msleep(busyWaitMs);
}

void RotaryRunner_Frame::stepSegment(int delta)
{
    if (!centerMode)
        stopFraming();
    // The opener's count, but never past the list.
    const int count = std::min(segmentCount, int(segments.size()));
    if (count < 1)
        return;
    // Adding count keeps the remainder from going negative: from index 0 of 5, a step of -1 gives
    // (-1 + 5) % 5 = 4. A delta of 0 keeps the current segment.
    segmentIndex = ((segmentIndex + delta) % count + count) % count;
    if (centerMode) {
        stepCenter(delta);
        return;
    }
    // Neighbouring segments can share a target; the motor is then left alone and only the outline
    // changes.
    if (lastSteps != segments.at(segmentIndex).targetSteps)
        moveToSegment();
    beginFrame(true);
}

void RotaryRunner_Frame::stepCenter(int delta)
{
    // Read at the moment of the step, so the modifiers work alike for clicks and keys.
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    const bool shift = held.testFlag(Qt::ShiftModifier);
    const bool ctrl = held.testFlag(Qt::ControlModifier);
    const float step = shift && ctrl ? kStepShiftCtrl
                       : shift       ? kStepShift
                       : ctrl        ? kStepCtrl
                                     : kStepPlain;
    centerOffset += float(delta) * step;
    // The line stays on the work area, whichever axis is wrapped.
    const float width = appState().workspace.bedSize.x;
    // The offset is relative to centerBase, so the sum is what gets limited. On a width of 400
    // with base 200, an offset of 250 becomes 200, and one of -230 becomes -200.
    if (centerBase + centerOffset > width)
        centerOffset = width - centerBase;
    if (centerBase + centerOffset < 0.0f)
        centerOffset = -centerBase;
    lblStatus->setText(tr("Center offset = %0")
                           .arg(double((centerBase + centerOffset) * appState().uiUnits.lengthFactor),
                                0, 'f', 2));
    if (!protocol)
        return;
    Point2 offset(0.0f, 0.0f);
    (centerAxis == 0 ? offset.x : offset.y) = centerOffset;
    protocol->galvoSetParams(segments.at(segmentIndex).outline, offset);
}

void RotaryRunner_Frame::moveToSegment()
{
    if (!protocol)
        return;
    waitWhile([this] { return protocol->isBusy(); });
    GalvoAxisMove move;
    move.axis = 0; // the rotary motor, whichever design axis is wrapped
    move.minSpeed = config.minSpeed;
    move.maxSpeed = config.maxSpeed;
    move.accelTimeMs = config.accelTimeMs;
    move.target = segments.at(segmentIndex).targetSteps;
    move.relative = false;
    // A refused move frames the new outline all the same.
    if (!protocol->moveGalvoAxis(move))
        return;
    // Set only for an accepted move, so after a refusal the next step still compares with the last
    // target accepted.
    lastSteps = move.target;
    if (settleMs > 0)
        QThread::msleep(settleMs);
    lblStatus->setText(tr("Framing segment %0 of %1").arg(segmentIndex + 1).arg(segmentCount));
    // The outline must not start while the motor is turning; beginFrame follows as soon as this
    // returns.
    waitWhile([this] { return protocol->galvoQuery() || protocol->isBusy(); });
}

void RotaryRunner_Frame::on_pbPrevSlice_clicked()
{
    stepSegment(-1);
}

void RotaryRunner_Frame::on_pbNextSlice_clicked()
{
    stepSegment(+1);
}

void RotaryRunner_Frame::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Later shows, such as after hiding the dialog, must not move the motor or restart the frame.
    if (!firstShow)
        return;
    firstShow = false;
    // stepSegment does not start the timer in centre mode, so framing begins here first; the step
    // of 0 below then sends the outline and fills the status line.
    if (centerMode)
        startFraming();
    stepSegment(0);
}

void RotaryRunner_Frame::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        stepSegment(-1);
        return;
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
        stepSegment(+1);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void RotaryRunner_Frame::timerEvent(QTimerEvent *event)
{
    if (!frameTimer || event->timerId() != frameTimer) {
        QDialog::timerEvent(event);
        return;
    }
    // The timer keeps running while the device is disconnected, so framing resumes by itself once
    // it is connected again.
    if (!protocol || !protocol->isConnected())
        return;
    if (m_inputs.current()) {
        if (protocol->externalStopTriggered()) {
            // Returning at once keeps this tick from starting the frame loop again after the
            // close.
            close();
            return;
        }
        // A start or frame pressed while framing runs nothing, now or later.
        protocol->externalStartTriggered();
        protocol->externalFrameTriggered();
    }
    protocol->galvoStartFrameLoop();
}

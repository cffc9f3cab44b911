// The least live-framing dialog: it keeps what it is given and holds the
// galvo board's advanced-frame flag while it lives.

#include "ui/dialogs/framing/frameadvanced.h"

#include "CoreGui/laser/galvo/galvoflags.h"

FrameAdvanced::FrameAdvanced(QWidget *parent) : LeastDialog(parent, tr("Live Framing"))
{
    setAdvancedFrameOpen(true);
}

FrameAdvanced::~FrameAdvanced()
{
    setAdvancedFrameOpen(false);
}

void FrameAdvanced::setShapes(const QList<Shape *> &shapes, const QSet<Shape *> &skip)
{
    m_shapes = shapes;
    m_skip = skip;
}

void FrameAdvanced::configure(bool moveAllowed, bool scaleAllowed, bool rotateAllowed, bool applyToShapes,
                              bool runInDialog)
{
    m_moveAllowed = moveAllowed;
    m_scaleAllowed = scaleAllowed;
    m_rotateAllowed = rotateAllowed;
    m_applyToShapes = applyToShapes;
    m_runInDialog = runInDialog;
}

void FrameAdvanced::beginFraming()
{
    m_framingBegun = true;
}

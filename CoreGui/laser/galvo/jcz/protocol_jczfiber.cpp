// The JCZ protocol object: board type and the field move onto the list.

#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"

Protocol_JCZFiber::Protocol_JCZFiber() : Protocol_Galvo(GalvoKind::JCZ) {}

// The thread goes first: its loop may still read the correction tables.
Protocol_JCZFiber::~Protocol_JCZFiber()
{
    thread.reset();
}

Protocol *createProtocol_JCZFiber()
{
    return new Protocol_JCZFiber();
}

int Protocol_JCZFiber::boardType() const
{
    if (!connection || !thread)
        return 0;
    return thread->boardKind;
}

QString Protocol_JCZFiber::boardName(int type)
{
    switch (type) {
    case 1: return QStringLiteral("LMC2-Lite");
    case 2: return QStringLiteral("LMC2-Lite-Digital");
    case 3: return QStringLiteral("USB-Lite");
    case 4: return QStringLiteral("LMC4");
    case 5: return QStringLiteral("LMC4-Digital");
    case 6: return QStringLiteral("LMC-Dynamic");
    case 7: return QStringLiteral("USB-Lite (dual source)");
    default: return QString();
    }
}

void Protocol_JCZFiber::queueMoveTo(bool laserOn, const Point2 &mm)
{
    if (!thread)
        return;
    const Point2 p = galvoTransform.map(mm);
    if (laserOn)
        thread->queueMarkTo(p.x, p.y);
    else
        thread->queueJumpTo(p.x, p.y, true);
}

// The continuous-framing dialog: a frame is asked for whenever two
// consecutive head readings are less than 0.1 mm apart.

#include "ui/dialogs/framing/framecontinuous.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/debuglog.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QTimerEvent>

#include <cmath>

namespace {

// Readings closer than this are the head at rest; measured in double so that
// a step of 0.1 between float readings is not rounded below it.
constexpr double kRestDistance = 0.1;

} // namespace

FrameContinuous::FrameContinuous(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrameContinuous"));
    setWindowTitle(tr("Framing"));
    resize(337, 106);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    label_2 = new QLabel(tr("Framing"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignCenter);
    grid->addWidget(label_2, 0, 0);
    label = new QLabel(tr("Press OK When Finished"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    grid->addWidget(label, 1, 0);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 2, 0);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_timerId = startTimer(0, Qt::CoarseTimer);
}

FrameContinuous::~FrameContinuous()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
}

void FrameContinuous::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        poll();
    else
        QDialog::timerEvent(event);
}

void FrameContinuous::poll()
{
    if (!protocol || !protocol->isReady()) {
        close();
        return;
    }
    float x = 0.0f, y = 0.0f;
    if (!protocol->positionXY(x, y))
        return;
    // Every event-loop pass polls: only into the debug log.
    if (debugLogFlag)
        qDebug() << x << y;

    const bool atRest = m_havePosition
        && std::hypot(double(x) - m_lastPosition.x, double(y) - m_lastPosition.y) < kRestDistance;
    m_lastPosition = Point2(x, y);
    m_havePosition = true;
    // The protocol refuses while the last frame is still traced; that is
    // the usual answer here and needs nothing.
    if (atRest && options)
        protocol->frame(path, *options, speed, power, laserOn, false);
}

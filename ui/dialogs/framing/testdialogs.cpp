// The least test-run dialogs.

#include "ui/dialogs/framing/testdialogs.h"

// Both pointers are only stored, never dereferenced here, so the constructor itself accepts null
// for either.
FocusTest::FocusTest(QWidget *parent, Protocol *protocol, LaserDevice *device)
    : LeastDialog(parent, tr("Focus Test")), m_protocol(protocol), m_device(device)
{
    setObjectName(QStringLiteral("FocusTest"));
}

// Takes no protocol, unlike the focus test.
IntervalTest::IntervalTest(QWidget *parent, LaserDevice *device)
    : LeastDialog(parent, tr("Interval Test")), m_device(device)
{
    setObjectName(QStringLiteral("IntervalTest"));
}

#pragma once

// The queue behind the main window's protocol messages: protocols post from
// any thread, the GUI thread takes them in order.

#include "CoreGui/laser/protocol.h"

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

class ProtocolMessageQueue : public ProtocolMsgCallback
{
public:
    // Trailing white space is trimmed.
    void postMessage(const QString &text, int kind) override;
    QList<QPair<QString, int>> takeAll();

private:
    QMutex m_mutex;
    QList<QPair<QString, int>> m_messages;
};

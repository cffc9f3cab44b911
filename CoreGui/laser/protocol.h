#pragma once

#include <QObject>

// Stand-in for the controller protocol base; the protocol layer replaces it.
class Protocol : public QObject
{
    Q_OBJECT
public:
    Protocol() = default;
    ~Protocol() override = default;
};

#pragma once

#include <QObject>

// Base of every controller family. A QObject only for its meta-object (class
// name, safe casts between protocol classes); it has no parent.
class Protocol : public QObject
{
    Q_OBJECT
public:
    Protocol();
    ~Protocol() override;
};

#pragma once

// The animated tool tips' two types, kept beside the device list's rows:
// meta-types only, with no signals, slots or properties of their own. Qt's
// type record of each reaches its meta-object through the accessor moc
// writes for it, as the device list dialog's does.

#include <QObject>

class AnimToolTipEventFilter : public QObject
{
    Q_OBJECT
public:
    explicit AnimToolTipEventFilter(QObject *parent = nullptr) : QObject(parent) {}
};

class AnimToolTipRegistry : public QObject
{
    Q_OBJECT
public:
    explicit AnimToolTipRegistry(QObject *parent = nullptr) : QObject(parent) {}
};

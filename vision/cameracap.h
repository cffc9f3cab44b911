#pragma once

// The camera front end in its least form: the list of camera sources it owns
// and its event filter. Stand-in: capture, devices and the source kinds come
// with the camera subsystem, under these names.

#include <QList>
#include <QObject>

class QEvent;

// One camera source; the list deletes it through this destructor.
class VisionSource
{
public:
    virtual ~VisionSource() = default;
};

// Owns its entries (null entries are allowed and skipped).
class VisionSourceList : public QList<VisionSource *>
{
public:
    VisionSourceList() = default;
    ~VisionSourceList() { clear(); }
    VisionSourceList(const VisionSourceList &) = delete;
    VisionSourceList &operator=(const VisionSourceList &) = delete;

    // Deletes every source and leaves the list empty.
    void clear();
};

class CameraCap : public QObject
{
    Q_OBJECT
public:
    // The event type the camera workers post to wake the front end.
    static constexpr int WakeEventType = 1022; // QEvent::User + 22

    explicit CameraCap(QObject *parent = nullptr) : QObject(parent) {}

    // Accepts the wake event without further action; every other event goes
    // to QObject.
    bool event(QEvent *event) override;
    // Deletes every camera source (GUI thread): the main window calls it
    // before the sources are made anew and when it closes.
    void clearSources() { sources.clear(); }

    VisionSourceList sources; // held as a member, not through a pointer
};

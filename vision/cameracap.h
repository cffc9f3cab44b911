#pragma once

// The camera front end in its least form: the camera source registry it owns
// and its event filter. Stand-in: selection, preview, stills and the sources
// it makes come with the camera front end, under these names.

#include "vision/sources/visionsourcelist.h"

#include <QObject>

class QEvent;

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

#pragma once

// The types and signals of game-controller input (game pads, joysticks):
// one reading, a controller, the worker that samples controllers, and the
// manager that owns them and forwards their events. Readings are values,
// so a worker may run on its own thread and deliver through queued
// connections. No back end is built: nothing here finds or samples a
// device.

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

// One reading of a controller.
struct GameControllerState
{
    QList<bool> buttons;     // true while pressed
    QList<int32_t> switches; // one position per switch (hat)
    QList<double> axes;
};
Q_DECLARE_METATYPE(GameControllerState)

class GameController : public QObject
{
    Q_OBJECT
public:
    explicit GameController(QObject *parent = nullptr);

    QString id; // the key in the manager's and the editor's maps
    QString name;
    int buttonCount = 0;
    QStringList buttonNames; // indexed by button
    bool active = false;

signals:
    void sample(GameControllerState state);
    void button_event(GameControllerState state, int button_index);
    void switch_event(GameControllerState state, int switch_index);
};
Q_DECLARE_METATYPE(GameController *)

// What a sampling back end implements.
class GameControllerWorker : public QObject
{
    Q_OBJECT
public:
    explicit GameControllerWorker(QObject *parent = nullptr) : QObject(parent) {}

public slots:
    virtual void start() = 0;
    virtual void stop() = 0;

signals:
    void sample(GameControllerState state, int changed);
    void started();
    void finished();
};

class GameControllerManager : public QObject
{
    Q_OBJECT
public:
    explicit GameControllerManager(QObject *parent = nullptr);
    // Releases the map, not the controllers.
    ~GameControllerManager() override;

    // The controllers in the order of their ids.
    QList<GameController *> controllers() const { return byId.values(); }

    QMap<QString, GameController *> byId;

signals:
    void changed();
    void sample(GameController *controller, GameControllerState state);
    void button_event(GameController *controller, GameControllerState state, int button_index);
    void switch_event(GameController *controller, GameControllerState state, int switch_index);
};

// The class name of the Windows Runtime back end; it has nothing of its own.
class WinRTGameController : public QObject
{
    Q_OBJECT
public:
    explicit WinRTGameController(QObject *parent = nullptr) : QObject(parent) {}
};

// Registers both meta-types (idempotent), for queued connections.
void registerGameControllerTypes();

#pragma once

// The entry's start-up steps, apart from main so test programs can run them:
// layer hooks, start arguments, startup.ini and the single-instance hand-over.

#include "app/core/instanceport.h"
#include "app/core/startupsettings.h"

#include <QByteArray>
#include <QString>

class VantorMutex;

// Installs what each layer provides to the layers below it through their
// hooks (the state record's model objects, the document to the shapes,
// geometry to the text layout, the job preview and the protocols to the
// document). The entry calls it first; test programs too.
void installLayerServices();

// The name of the single-instance lock.
QString instanceMutexName();

struct StartOptions {
    bool debugLog = false; // "-d"
    bool forceNew = false; // "--forcenew"
};
// Reads the arguments after the program path, each compared exactly; an
// argument is tested for "--forcenew" only when it is not "-d".
StartOptions parseStartArguments(int argc, char **argv);


// The hand-over datagram: "LOADFILE:" and the path in UTF-8, no terminator.
// The path is made absolute against this process's working folder, since
// the running instance's differs.
QByteArray handOverDatagram(const QString &path);

// How long the second start waits for the running window's "OK".
constexpr int kHandOverReplyTimeoutMs = 2000;

// Where the hand-over goes and how long it waits; tests use ports of their
// own and a shorter wait.
struct HandOverChannel {
    quint16 instancePort = kInstancePort;
    quint16 replyPort = kInstanceReplyPort;
    int replyTimeoutMs = kHandOverReplyTimeoutMs;
};

// Hands the file named by the last argument to the running instance: sends
// from a socket bound to the reply port on 127.0.0.1 and keeps it open until
// the window answers (the window obeys only senders of its own user, which
// it finds by that open socket). True only after an "OK" from a window of
// this user. False without an argument, when argument 1 is "-d", when no
// instance holds the mutex, when the reply port cannot be bound, when the
// port is held by another user, or when no "OK" comes in time: then this
// start goes on as an instance of its own.
bool sendToRunningInstance(int argc, char **argv, const VantorMutex &mutex,
                           const HandOverChannel &channel = HandOverChannel());

// True when no other instance held the mutex at start-up (and always after
// "--forcenew"). The main window's start-up checks read it.
bool isFirstInstance();
void setFirstInstance(bool first);

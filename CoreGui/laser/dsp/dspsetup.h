#pragma once

// What the DSP protocols share when a connection is handed to them: the
// typed view of the connection and the allowed-device lists they install.

#include <QString>

class Connection;
class Connection_Serial;
class Connection_CDM;
class Connection_LibUSB;

// The connection as the class its type id names, or null for another type.
Connection_Serial *asSerial(Connection *c);
Connection_CDM *asFtdi(Connection *c);
Connection_LibUSB *asLibusb(Connection *c);

// Hardware flow and DTR on, the baud rate when given (0 keeps the port's),
// and the allowed list only while the connection has none.
void prepareDspSerial(Connection_Serial &port, int baudRate, const QString &allowedWhenNone);
void setFtdiAllowedIfNone(Connection_CDM &ftdi, const QString &allowed);

// Allowed-device lists: "pid:vid" pairs in decimal.
inline const char *const kFtdiAdapterIds = "24577:1027";

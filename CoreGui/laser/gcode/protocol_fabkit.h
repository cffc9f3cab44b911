/*
 * Adapts Protocol_GCode to one device by overriding its capability answers and command texts,
 * while the moves and raster lines stay inherited. The inherited writers call toolCommand whenever
 * the laser has to switch.
 */
#pragma once

// The FabKit: Smoothieware-based, with its own homing, Z probe and air.

#include "CoreGui/laser/gcode/protocol_gcode.h"

class Protocol_FabKit : public Protocol_GCode
{
    Q_OBJECT
public:
    Protocol_FabKit();
    ~Protocol_FabKit() override;

    QString name() const override { return QStringLiteral("FabKit"); }
    void setConnection(Connection *c) override;
    bool reportsBaudRate() const override { return false; }
    bool supportsBaudRate() const override { return false; }
    bool supportsFire() const override { return false; }
    bool supportsFastPausing() const override { return false; }
    bool rawCommandNeedsNewline() const override { return true; }
    Protocol_GCode_Thread *createStreamThread() override;

    // The unlock comes first, since a halted controller would not take the homing command after
    // it.
    QByteArray homeCommand() const override { return QByteArrayLiteral("$X\nG28.2 XY\n"); }
    // One control byte without a line feed, so it does not depend on a complete command line.
    QByteArray abortCommand() const override { return QByteArray(1, '\x18'); }
    QByteArray toolCommand(bool on, bool dynamic) const override;
    QByteArray airCommand(bool on) const override;
    // Homes Z, then declares the height reached to be Z 0.
    QByteArray focusCommand() const override { return QByteArrayLiteral("G28.2Z\nG92 Z0\n"); }
    QByteArray positionQueryCommand() const override { return QByteArrayLiteral("?\n"); }
    QByteArray statusQueryCommand() const override { return QByteArrayLiteral("?\n"); }
};

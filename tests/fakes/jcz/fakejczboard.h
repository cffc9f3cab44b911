#pragma once

// A fake JCZ galvo board behind the fake libusb bus: every 12-byte write is
// an immediate command, answered with an 8-byte reply whose byte 6 is the
// settable status byte (0x25 also carries the input word, 0x0C the head
// position); any other write is a list packet. Commands and packets are
// recorded in order. Header-only: the SDK tests take every .cpp beside them.

#include "fakes/usb/fakelibusb.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <vector>

class FakeJczBoard : public fakes::FakeLibusb
{
public:
    static constexpr uint16_t kVendor = 0x9588, kProduct = 0x9899;

    FakeJczBoard()
    {
        fakes::FakeLibusbDevice device;
        device.vendor = kVendor;
        device.product = kProduct;
        devices.push_back(device);
    }

    struct Command
    {
        uint16_t opcode;
        uint16_t p[5];
    };
    struct Record
    {
        bool packet;       // a list packet, else an immediate command
        Command command;   // immediate commands
        QByteArray bytes;  // everything written
    };

    uint8_t status = 0x20; // ready
    uint16_t inputWire = 0xFFFF; // active low
    uint16_t headX = 0x8000, headY = 0x8000;
    bool silent = false;   // no replies
    std::vector<Record> log;

    static Command decode(const QByteArray &bytes)
    {
        Command c{};
        c.opcode = qFromLittleEndian<uint16_t>(bytes.constData());
        for (int i = 0; i < 5; ++i)
            c.p[i] = qFromLittleEndian<uint16_t>(bytes.constData() + 2 + 2 * i);
        return c;
    }
    std::vector<uint16_t> opcodes() const
    {
        std::vector<uint16_t> out;
        for (const Record &r : log)
            if (!r.packet)
                out.push_back(r.command.opcode);
        return out;
    }
    std::vector<QByteArray> packets() const
    {
        std::vector<QByteArray> out;
        for (const Record &r : log)
            if (r.packet)
                out.push_back(r.bytes);
        return out;
    }

    int bulkTransfer(usb::UsbHandle handle, uint8_t endpoint, unsigned char *data, int length,
                     int &transferred, unsigned timeoutMs) override
    {
        const int rc = fakes::FakeLibusb::bulkTransfer(handle, endpoint, data, length, transferred, timeoutMs);
        if ((endpoint & 0x80) || rc != 0 || transferred != length)
            return rc;
        const QByteArray bytes(reinterpret_cast<const char *>(data), length);
        if (length != 12) {
            log.push_back({true, {}, bytes});
            return rc;
        }
        const Command c = decode(bytes);
        log.push_back({false, c, bytes});
        if (silent)
            return rc;
        QByteArray reply(8, '\0');
        if (c.opcode == 0x25)
            qToLittleEndian<uint16_t>(inputWire, reply.data() + 2);
        if (c.opcode == 0x0C) {
            qToLittleEndian<uint16_t>(headX, reply.data() + 2);
            qToLittleEndian<uint16_t>(headY, reply.data() + 4);
        }
        reply[6] = char(status);
        reads.push_back({0, reply.toStdString()});
        return rc;
    }
};

#pragma once

// The record of one board found by a device list, and the kinds of transport
// and board protocol it names. A plain record: users copy it whole without
// needing anything of libtransfer.

#include <cstdint>
#include <map>
#include <string>

enum CommType : int32_t {
    COMM_UDP = 0,
    COMM_USB = 1,
    COMM_TCP = 2,
    COMM_VIRTUAL = 100, // the single virtual card
};

// Protocol 1 boards frame every package in enlarge mode; protocol 0 boards
// frame in normal mode over UDP and take raw packages over USB and TCP.
enum BOARD_PROTOCOL : int32_t {
    BOARD_PROTOCOL_V0 = 0,
    BOARD_PROTOCOL_V1 = 1,
};

struct DevPar {
    int32_t commType = COMM_UDP; // 0 network, 1 USB, 100 the virtual card
    std::string ip = "0.0.0.0";
    std::string mask = "255.255.255.0";
    std::string gateway = "0.0.0.0";
    std::string mac = "00-00-00-00-00-00";
    std::string bindHostIp = "0.0.0.0"; // the host the board says it is bound to
    std::string hostIp = "0.0.0.0";     // our adapter the board answered through
    uint16_t port = 2000;
    uint16_t searchMark = 32767;
    bool bound = false;
    int16_t usbIndex = -1;
    std::string devPath; // USB boards only
    int32_t protocol = BOARD_PROTOCOL_V1;

    // Exact text comparison: the board reports the host in its own form.
    bool isBindByMe() const { return bound && bindHostIp == hostIp; }
};

// Network boards are keyed by ip, USB boards by devPath, the virtual card by
// "Single Virtual Card"; std::less<std::string> compares byte-wise.
using DevParMap = std::map<std::string, DevPar>;

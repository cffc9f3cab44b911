#pragma once

// What Transfer::create needs to build a transport of each kind.

#include <cstdint>

#include "transfer/transfer_global.h"

class TRANSFER_API TransferParamBase {
public:
    virtual ~TransferParamBase();
};

class TRANSFER_API UsbControlParam : public TransferParamBase {
public:
    ~UsbControlParam() override;
    int16_t devIndex = -1; // position in the USB enumeration (DevPar::usbIndex)
};

// Addresses in host byte order.
class TRANSFER_API UdpControlParam : public TransferParamBase {
public:
    ~UdpControlParam() override;
    uint32_t hostIp = 0;
    uint16_t hostPort = 0; // 0: any port
    uint32_t devIp = 0;
    uint16_t devPort = 2000;
};

class TRANSFER_API TcpControlParam : public TransferParamBase {
public:
    ~TcpControlParam() override;
    bool blocking = true; // the connection runs on a blocking socket once made
    uint32_t devIp = 0;
    uint16_t devPort = 2000;
};

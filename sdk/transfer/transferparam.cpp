// The parameter records' destructors: their one out-of-line member, so that
// their type information lives in this library for create's checks.

#include "transfer/transferparam.h"

TransferParamBase::~TransferParamBase() = default;
UsbControlParam::~UsbControlParam() = default;
UdpControlParam::~UdpControlParam() = default;
TcpControlParam::~TcpControlParam() = default;

#pragma once

// Placeholder protocol classes: each device type's factory can already make
// its protocol, which keeps every base answer until the real class replaces
// its line here.

#include "CoreGui/laser/protocol.h"

#define VT_PROTOCOL_PLACEHOLDER(Class)  \
    class Class : public Protocol       \
    {                                   \
    public:                             \
        ~Class() override;              \
    };

VT_PROTOCOL_PLACEHOLDER(Protocol_Dummy)
VT_PROTOCOL_PLACEHOLDER(Protocol_CanCam)
VT_PROTOCOL_PLACEHOLDER(Protocol_GCode_Custom)
VT_PROTOCOL_PLACEHOLDER(Protocol_Gerbil_STM)
VT_PROTOCOL_PLACEHOLDER(Protocol_GRBL)
VT_PROTOCOL_PLACEHOLDER(Protocol_GRBL_LPC)
VT_PROTOCOL_PLACEHOLDER(Protocol_GRBL_M3)
VT_PROTOCOL_PLACEHOLDER(Protocol_LinuxCNC)
VT_PROTOCOL_PLACEHOLDER(Protocol_Marlin)
VT_PROTOCOL_PLACEHOLDER(Protocol_Smoothie)
VT_PROTOCOL_PLACEHOLDER(Protocol_SnapMaker)
VT_PROTOCOL_PLACEHOLDER(Protocol_TVKFiber)
VT_PROTOCOL_PLACEHOLDER(Protocol_Tessaly)
VT_PROTOCOL_PLACEHOLDER(Protocol_Faelite1A3)
VT_PROTOCOL_PLACEHOLDER(Protocol_Faelite1A4)
VT_PROTOCOL_PLACEHOLDER(Protocol_Faelite2)
VT_PROTOCOL_PLACEHOLDER(Protocol_Faelite3)
VT_PROTOCOL_PLACEHOLDER(Protocol_FabKit)
VT_PROTOCOL_PLACEHOLDER(Protocol_GRBL_Orvix)
VT_PROTOCOL_PLACEHOLDER(Protocol_JCZFiber)
VT_PROTOCOL_PLACEHOLDER(Protocol_Ruida)
VT_PROTOCOL_PLACEHOLDER(Protocol_Topwisdom)
VT_PROTOCOL_PLACEHOLDER(Protocol_Trocen)
VT_PROTOCOL_PLACEHOLDER(Protocol_XTool)

#undef VT_PROTOCOL_PLACEHOLDER

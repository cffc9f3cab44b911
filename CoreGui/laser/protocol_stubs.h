#pragma once

// The protocol classes the device types' factories make: the design-only
// "No Machine" type here, every other type's real class from its family.

#include "CoreGui/laser/placeholderprotocol.h"
#include "CoreGui/laser/protocol.h"
#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "CoreGui/laser/gcode/protocol_fabkit.h"
#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"
#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber.h"
#include "CoreGui/laser/tessaly/protocol_tessaly.h"
#include "CoreGui/laser/xtool/protocol_xtool.h"

// "No Machine": the design-only device; nothing may talk to a machine.
class Protocol_Dummy : public PlaceholderProtocol
{
public:
    Protocol_Dummy();
    ~Protocol_Dummy() override;
    bool allowsCommunication() const override { return false; }
};


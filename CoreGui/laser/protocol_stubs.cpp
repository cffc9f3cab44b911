// Destructors of the placeholder protocol classes, the one member each of
// them defines out of line.

#include "CoreGui/laser/protocol_stubs.h"

// Out of line on purpose: a real class of the same name fails at link time.
Protocol_Dummy::~Protocol_Dummy() = default;
Protocol_CanCam::~Protocol_CanCam() = default;
Protocol_GCode_Custom::~Protocol_GCode_Custom() = default;
Protocol_Gerbil_STM::~Protocol_Gerbil_STM() = default;
Protocol_GRBL::~Protocol_GRBL() = default;
Protocol_GRBL_LPC::~Protocol_GRBL_LPC() = default;
Protocol_GRBL_M3::~Protocol_GRBL_M3() = default;
Protocol_LinuxCNC::~Protocol_LinuxCNC() = default;
Protocol_Marlin::~Protocol_Marlin() = default;
Protocol_Smoothie::~Protocol_Smoothie() = default;
Protocol_SnapMaker::~Protocol_SnapMaker() = default;
Protocol_TVKFiber::~Protocol_TVKFiber() = default;
Protocol_Tessaly::~Protocol_Tessaly() = default;
Protocol_Faelite1A3::~Protocol_Faelite1A3() = default;
Protocol_Faelite1A4::~Protocol_Faelite1A4() = default;
Protocol_Faelite2::~Protocol_Faelite2() = default;
Protocol_Faelite3::~Protocol_Faelite3() = default;
Protocol_FabKit::~Protocol_FabKit() = default;
Protocol_GRBL_Orvix::~Protocol_GRBL_Orvix() = default;
Protocol_JCZFiber::~Protocol_JCZFiber() = default;
Protocol_Ruida::~Protocol_Ruida() = default;
Protocol_Topwisdom::~Protocol_Topwisdom() = default;
Protocol_Trocen::~Protocol_Trocen() = default;
Protocol_XTool::~Protocol_XTool() = default;

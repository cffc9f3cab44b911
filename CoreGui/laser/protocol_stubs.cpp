// Constructors and destructors of the placeholder protocol classes, out of
// line on purpose: a real class of the same name then fails at link time.

#include "CoreGui/laser/protocol_stubs.h"

Protocol_Dummy::Protocol_Dummy() : PlaceholderProtocol(QStringLiteral("No Machine")) {}
Protocol_Dummy::~Protocol_Dummy() = default;
Protocol_CanCam::Protocol_CanCam() : PlaceholderProtocol(QStringLiteral("CanCam")) {}
Protocol_CanCam::~Protocol_CanCam() = default;
Protocol_GCode_Custom::Protocol_GCode_Custom() : PlaceholderProtocol(QStringLiteral("Custom GCode")) {}
Protocol_GCode_Custom::~Protocol_GCode_Custom() = default;
Protocol_Gerbil_STM::Protocol_Gerbil_STM() : PlaceholderProtocol(QStringLiteral("Gerbil-STM")) {}
Protocol_Gerbil_STM::~Protocol_Gerbil_STM() = default;
Protocol_GRBL::Protocol_GRBL() : PlaceholderProtocol(QStringLiteral("GRBL")) {}
Protocol_GRBL::~Protocol_GRBL() = default;
Protocol_GRBL_LPC::Protocol_GRBL_LPC() : PlaceholderProtocol(QStringLiteral("GRBL-LPC")) {}
Protocol_GRBL_LPC::~Protocol_GRBL_LPC() = default;
Protocol_GRBL_M3::Protocol_GRBL_M3() : PlaceholderProtocol(QStringLiteral("GRBL-M3 (1.1e or earlier)")) {}
Protocol_GRBL_M3::~Protocol_GRBL_M3() = default;
Protocol_LinuxCNC::Protocol_LinuxCNC() : PlaceholderProtocol(QStringLiteral("LinuxCNC")) {}
Protocol_LinuxCNC::~Protocol_LinuxCNC() = default;
Protocol_Marlin::Protocol_Marlin() : PlaceholderProtocol(QStringLiteral("Marlin")) {}
Protocol_Marlin::~Protocol_Marlin() = default;
Protocol_Smoothie::Protocol_Smoothie() : PlaceholderProtocol(QStringLiteral("Smoothieware")) {}
Protocol_Smoothie::~Protocol_Smoothie() = default;
Protocol_SnapMaker::Protocol_SnapMaker() : PlaceholderProtocol(QStringLiteral("SnapMaker")) {}
Protocol_SnapMaker::~Protocol_SnapMaker() = default;
Protocol_TVKFiber::Protocol_TVKFiber() : PlaceholderProtocol(QStringLiteral("TVKFiber")) {}
Protocol_TVKFiber::~Protocol_TVKFiber() = default;
Protocol_Tessaly::Protocol_Tessaly() : PlaceholderProtocol(QStringLiteral("Tessaly 2")) {}
Protocol_Tessaly::~Protocol_Tessaly() = default;
Protocol_Faelite1A3::Protocol_Faelite1A3() : PlaceholderProtocol(QStringLiteral("Faelite 1 A3")) {}
Protocol_Faelite1A3::~Protocol_Faelite1A3() = default;
Protocol_Faelite1A4::Protocol_Faelite1A4() : PlaceholderProtocol(QStringLiteral("Faelite 1 A4")) {}
Protocol_Faelite1A4::~Protocol_Faelite1A4() = default;
Protocol_Faelite2::Protocol_Faelite2() : PlaceholderProtocol(QStringLiteral("Faelite 2 / Core")) {}
Protocol_Faelite2::~Protocol_Faelite2() = default;
Protocol_Faelite3::Protocol_Faelite3() : PlaceholderProtocol(QStringLiteral("Faelite Pro")) {}
Protocol_Faelite3::~Protocol_Faelite3() = default;
Protocol_FabKit::Protocol_FabKit() : PlaceholderProtocol(QStringLiteral("FabKit")) {}
Protocol_FabKit::~Protocol_FabKit() = default;
Protocol_GRBL_Orvix::Protocol_GRBL_Orvix() : PlaceholderProtocol(QStringLiteral("Orvix")) {}
Protocol_GRBL_Orvix::~Protocol_GRBL_Orvix() = default;
Protocol_JCZFiber::Protocol_JCZFiber() : PlaceholderProtocol(QStringLiteral("JCZFiber")) {}
Protocol_JCZFiber::~Protocol_JCZFiber() = default;
Protocol_Ruida::Protocol_Ruida() : PlaceholderProtocol(QStringLiteral("Ruida")) {}
Protocol_Ruida::~Protocol_Ruida() = default;
Protocol_Topwisdom::Protocol_Topwisdom() : PlaceholderProtocol(QStringLiteral("TopWisdom")) {}
Protocol_Topwisdom::~Protocol_Topwisdom() = default;
Protocol_Trocen::Protocol_Trocen() : PlaceholderProtocol(QStringLiteral("Trocen-AWC")) {}
Protocol_Trocen::~Protocol_Trocen() = default;
Protocol_XTool::Protocol_XTool() : PlaceholderProtocol(QStringLiteral("xTool")) {}
Protocol_XTool::~Protocol_XTool() = default;

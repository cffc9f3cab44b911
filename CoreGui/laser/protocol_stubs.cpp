// Constructors and destructors of the placeholder protocol classes, out of
// line on purpose: a real class of the same name then fails at link time.

#include "CoreGui/laser/protocol_stubs.h"

Protocol_Dummy::Protocol_Dummy() : PlaceholderProtocol(QStringLiteral("No Machine")) {}
Protocol_Dummy::~Protocol_Dummy() = default;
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

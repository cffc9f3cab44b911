// Constructors and destructors of the placeholder protocol classes, out of
// line on purpose: a real class of the same name then fails at link time.

#include "CoreGui/laser/protocol_stubs.h"

Protocol_Dummy::Protocol_Dummy() : PlaceholderProtocol(QStringLiteral("No Machine")) {}
Protocol_Dummy::~Protocol_Dummy() = default;

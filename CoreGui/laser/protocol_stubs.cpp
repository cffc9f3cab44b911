// The design-only protocol's constructor and destructor, out of line so its
// vtable has one home.

#include "CoreGui/laser/protocol_stubs.h"

Protocol_Dummy::Protocol_Dummy() : PlaceholderProtocol(QStringLiteral("No Machine")) {}
Protocol_Dummy::~Protocol_Dummy() = default;

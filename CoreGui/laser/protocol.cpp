#include "CoreGui/laser/protocol.h"

Protocol::Protocol() = default;

Protocol::~Protocol() = default;

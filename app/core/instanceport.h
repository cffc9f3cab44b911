#pragma once

// Loopback UDP port of the running instance's command channel: the entry's
// second start sends its hand-over there, the main window receives on it.

#include <QtGlobal>

constexpr quint16 kInstancePort = 19840;
// The port the second start's sender listens on for the "OK" reply.
constexpr quint16 kInstanceReplyPort = 19841;

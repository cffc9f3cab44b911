#pragma once

// Forgets the reply text a G-code device's stream thread has collected, so
// that a raw command's answer can be read on its own.

class Protocol;

// Does nothing for a protocol without a stream thread.
void clearStreamReplyText(Protocol *protocol);

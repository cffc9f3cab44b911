#pragma once

// The progress window of long controller transfers, installed for the
// protocols at start-up.

void installDspProgressWindow();

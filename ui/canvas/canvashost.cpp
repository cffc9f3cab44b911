// The window interface of the canvas has no behaviour of its own.

#include "ui/canvas/canvashost.h"

CanvasHost::~CanvasHost() = default;

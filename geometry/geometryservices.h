#pragma once

// What the geometry layer provides to the shape model below it; the
// program's start-up installs it.

// The text welder (an offset of 0 with mitred corners).
void installGeometryServices();

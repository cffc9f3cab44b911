#pragma once

// The program-wide scale of the canvas view: how many design units (mm) one
// pixel covers. Tools turn their pick and snap distances, given in pixels,
// into design units with it at the moment of use, so that interaction does
// not change with the zoom.

// 1 until the canvas first builds its view.
float designUnitsPerPixel();
float pixelsPerDesignUnit();
// Set by the canvas whenever its view transform changes; tests set it too.
// A value that is not positive and finite is ignored.
void setDesignUnitsPerPixel(float unitsPerPixel);

#pragma once

class Shape;

// Adds the use of every shape of a shape list (from its first node, groups
// walked, virtual arrays skipped) to its layer's shapeTally.
void countLayerUse(Shape *first);

// Some used vector layer with output on has a fill sub-layer that turns by
// a non-zero angle every run. Changes nothing.
bool anyOutputLayerRotatesFill();

// Turns the fills of every used vector layer with output on by one run's
// angle, so the next job fills at the new angle; true when any changed.
bool advanceAutoRotateLayers();

#pragma once

// Deleting listed primitives from a path: the one way the overlap operations
// and Delete Overlapping Lines take segments out of a shape.

struct OverlapRecord;

// Deletes the record's primitives (ascending indices) from its shape when the
// shape is a path; indices outside the list are passed over. What remains
// starts with the primitive that followed the first deleted one, vertices no
// primitive uses are dropped and the shape is invalidated. Other shapes are
// left alone.
void removePathPrimitives(const OverlapRecord &record);

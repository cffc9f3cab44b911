#pragma once

// Deleting listed primitives from a path: the one way the overlap operations
// and Delete Overlapping Lines take segments out of a shape.

struct OverlapRecord;

// Deletes the record's primitives (ascending indices) from its shape when the
// shape is a path; indices outside the list are passed over. Unless the
// deleted ones ended the list, what remains starts with the primitive that
// followed the highest deleted one; vertices no primitive uses and repeated
// ones are dropped and the shape is invalidated (its dependants hear of it).
// Other shapes are left alone.
void removePathPrimitives(const OverlapRecord &record);

#pragma once

// The search call of Delete Overlapping Lines, over the geometry layer's finder.

#include <QList>

class Progress;
struct OverlapRecord;
struct OverlapRemover;

// Runs the finder's overlap search and replaces out with a shared copy of its
// result list (one entry per shape with overlapping segments). Delete
// Overlapping Lines calls it with 0.025, null, 0 and 1.
void runOverlapSearch(OverlapRemover &finder, QList<OverlapRecord> &out, float tolerance,
                      Progress *progress, int progressFrom, int progressTo);

/*
 * Runs the overlap search through the given finder and hands the caller its result list.
 */
#include "geometry/overlapsearch.h"

#include "geometry/overlapremover.h"

void runOverlapSearch(OverlapRemover &finder, QList<OverlapRecord> &out, float tolerance,
                      Progress *progress, int progressFrom, int progressTo)
{
    findOverlappingLines(finder, tolerance, progress, progressFrom, progressTo);
    out = finder.found;
}

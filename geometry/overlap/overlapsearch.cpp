// Delete Overlapping Lines' call into the overlap finder: runs the search and
// hands back a shared copy of the finder's result list.

#include "geometry/overlap/overlapsearch.h"

#include "geometry/overlap/overlapremover.h"

void runOverlapSearch(OverlapRemover &finder, QList<OverlapRecord> &out, float tolerance,
                      Progress *progress, int progressFrom, int progressTo)
{
    findOverlappingLines(finder, tolerance, progress, progressFrom, progressTo);
    out = finder.found;
}

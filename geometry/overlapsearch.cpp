#include "geometry/overlapsearch.h"

#include "geometry/overlapremover.h"

void runOverlapSearch(OverlapRemover &finder, QList<OverlapRecord> &out, float tolerance,
                      QProgressDialog *progress, int progressFrom, int progressTo)
{
    findOverlappingLines(finder, tolerance, progress, progressFrom, progressTo);
    out = finder.found;
}

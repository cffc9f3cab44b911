// Stand-in for the overlap search until the geometry operations land: the
// search itself needs the shape model.

#include "geometry/overlap/overlapremover.h"

// For now it only resets the result list, as the real search does when it
// starts.
void findOverlappingLines(OverlapRemover &remover, float tolerance, Progress *progress,
                          int progressFrom, int progressTo)
{
    Q_UNUSED(tolerance);
    Q_UNUSED(progress);
    Q_UNUSED(progressFrom);
    Q_UNUSED(progressTo);
    remover.found.clear();
}

#include "geometry/overlapremover.h"

// Stand-in until the geometry operations land: the search itself needs the
// shape model, so for now it only resets the result list, as the real search
// does when it starts.
void findOverlappingLines(OverlapRemover &remover, float tolerance, Progress *progress,
                          int progressFrom, int progressTo)
{
    Q_UNUSED(tolerance);
    Q_UNUSED(progress);
    Q_UNUSED(progressFrom);
    Q_UNUSED(progressTo);
    remover.found.clear();
}

#pragma once

// Joining open paths whose free ends meet into longer paths, for Auto-Join,
// the Add line tool, Trim and the DXF import, each with its own settings.

#include "app/core/progress.h"

#include <QList>
#include <QSet>

#include <memory>
#include <vector>

class Shape;

// Built on the caller's stack, configured, given its shapes, run once.
class ShapeJoiner
{
public:
    static constexpr float kDefaultTolerance = 0.25f;
    // Joined paths whose remaining ends lie this close are closed.
    static constexpr float kCloseTolerance = 0.0025f;
    // Copies are found, and joined apart from their originals, at this tolerance.
    static constexpr float kDuplicateTolerance = 0.025f;
    static constexpr int kProgressIntervalMs = 200;

    ShapeJoiner() = default;
    // Deletes the joined paths it still owns.
    ~ShapeJoiner();
    ShapeJoiner(const ShapeJoiner &) = delete;
    ShapeJoiner &operator=(const ShapeJoiner &) = delete;

    void setShapes(const QList<Shape *> &shapes) { inputShapes = shapes; }
    // True when it ran to the end, joined or not; false when cancelled, with
    // the document unchanged and the paths joined so far deleted. With
    // recordUndo cleared the caller takes resultList, and the merged input
    // paths have been deleted.
    bool joinShapes();
    // Joins the paths of one batch among themselves; output gets the batch
    // with merged entries null and joined paths in their place. False when
    // cancelled.
    bool joinBatch(const QList<Shape *> &batch, int progressBase, QList<Shape *> &output);

    bool showProgress = true;
    bool recordUndo = true;
    float tolerance = kDefaultTolerance;
    // Between progress updates; 0 updates at every path.
    int progressIntervalMs = kProgressIntervalMs;
    // Searches free ends in 64 x 64 cells whatever the count, as the grid
    // of the plain search does; tests compare the two.
    bool fixedEndGrid = false;
    QList<Shape *> inputShapes;
    // Filled only with recordUndo cleared: every path after joining.
    QList<Shape *> resultList;
    std::unique_ptr<Progress> progressDialog;
    // Joined paths of this run, owned here until the undo step or the
    // result list takes them (those of joinShapes' final pass go straight
    // to the result).
    QSet<Shape *> newShapes;
    // Input paths merged into a joined path (joinShapes marks its leaves in
    // consumedLeaves instead).
    QSet<Shape *> consumedShapes;

private:
    // Only top-level paths take part: a group member or a generated outline
    // cannot be replaced by a joined path, and a locked path cannot be
    // deleted by the undo step.
    bool isJoinable(Shape *shape) const;
    void discardJoined();
    bool cancel();

    // What joinShapes knows of each place of a batch: the index of the
    // input leaf it holds, or one of these. Given, a batch keeps them up to
    // date for its output and marks merged leaves in consumedLeaves
    // instead of looking shapes up in the sets; without keepJoinedInSet
    // its joined paths stay out of newShapes and the caller finds them by
    // their places.
    static constexpr int kNotALeaf = -1;
    static constexpr int kJoined = -2;
    bool joinBatch(const QList<Shape *> &batch, int progressBase, QList<Shape *> &output,
                   std::vector<int> *places, bool keepJoinedInSet);
    std::vector<char> consumedLeaves; // by leaf index
    qsizetype consumedLeafCount = 0;
};

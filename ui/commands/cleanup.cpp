// Delete Duplicate Shapes and Delete Overlapping Lines.

#include "ui/commands/cleanup.h"

#include "app/core/appstate.h"
#include "app/core/progress.h"
#include "geometry/join/duplicatefinder.h"
#include "geometry/overlap/overlapremover.h"
#include "geometry/overlap/removepathprimitives.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shapecollect.h"
#include "model/shapes/selection.h"
#include "model/undo/undodeletelistofshapes.h"
#include "model/undo/undodeleteoverlappinglines.h"
#include "model/undo/undomanager.h"
#include "ui/alerts/alertbox.h"
#include "ui/commands/commandhost.h"
#include "ui/commands/selectioncommands.h"

#include <QCoreApplication>

namespace {

constexpr float kOverlapTolerance = 0.025f;
constexpr int kOverlapProgressSteps = 1000;
constexpr int kOverlapProgressDelayMs = 1000;

// Uses the same context string as the progress request in deleteOverlappingLines, so the boxes and
// that dialog name one translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("CleanupCommands", text);
}

} // namespace

QList<Shape *> cleanupSearchList(CommandHost &host)
{
    const QList<Shape *> &selection = host.selection().shapes;
    // The fallback depends on the selection being empty, not on what it holds: selected shapes
    // that yield no paths give an empty search list, not a search of the whole document.
    const QList<Shape *> sources = selection.isEmpty() ? topLevelShapes() : selection;
    QList<Shape *> search;
    collectPathShapes(search, sources);
    return search;
}

void deleteDuplicateShapes(CommandHost &host)
{
    if (!documentHasShapes())
        return;
    DuplicateFinder finder;
    finder.inputShapes = cleanupSearchList(host);
    // Auto-save is paused for the search alone. It restarts before the first return and before the
    // question, so neither answer can leave it stopped and it is not held up while the user
    // decides.
    host.stopAutoSaveTimer();
    const QList<Shape *> duplicates = findDuplicateShapes(finder);
    host.startAutoSaveTimer();
    QWidget *parent = host.commandParent();
    if (duplicates.isEmpty()) {
        showAlertInformation(tr("No duplicates found"), tr("No duplicate shapes found"), false, false, parent);
        return;
    }
    // Declining records nothing; accepting deletes the whole list in one undo step.
    if (showAlertQuestion(tr("Duplicates found"),
                          tr("%1 duplicate shapes were found - would you like to delete them?")
                              .arg(QString::number(duplicates.size())),
                          true, false, parent))
        appState().undoManager->push(new UndoDeleteListOfShapes(duplicates));
}

// Runs in three stages: the search fills remover.found, the user is asked with the number of
// segments, and the undo command is given the affected paths along with a callback that removes
// the recorded primitives.
void deleteOverlappingLines(CommandHost &host)
{
    if (!documentHasShapes())
        return;
    OverlapRemover remover;
    remover.shapes = cleanupSearchList(host);
    {
        // Long paths take a while: the dialog comes up past a second, and
        // a cancelled search leaves the drawing as it is, without a word.
        ProgressDialogRequest request;
        request.context = "CleanupCommands";
        request.label = "Looking for overlapping lines...";
        request.minimum = 0;
        request.maximum = kOverlapProgressSteps;
        request.minimumWidth = 300;
        request.minimumDurationMs = kOverlapProgressDelayMs;
        request.cancelButton = true;
        // The dialog lives only as long as the enclosing block, so it is gone before one of the
        // message boxes below opens.
        const std::unique_ptr<Progress> progress = openProgressDialog(request);
        // A false result ends the command here, which keeps a stopped search apart from a
        // completed one that found nothing and is reported below.
        if (!findOverlappingLines(remover, kOverlapTolerance, progress.get(), 0, kOverlapProgressSteps))
            return;
    }
    QWidget *parent = host.commandParent();
    if (remover.found.isEmpty()) {
        showAlertInformation(tr("No overlaps found"), tr("No overlapping lines found"), false, false, parent);
        return;
    }
    // A record can hold several primitives, so the sizes are added up: two records with 3 and 2
    // primitives are announced as 5 lines, not 2.
    qsizetype count = 0;
    for (const OverlapRecord &record : std::as_const(remover.found))
        count += record.primitives.size();
    if (!showAlertQuestion(tr("Overlaps found"),
                           tr("%1 overlapping lines were found - would you like to delete them?")
                               .arg(QString::number(count)),
                           true, false, parent))
        return;
    // Only paths lose segments; the deletion leaves other shapes alone.
    QList<PathShape *> paths;
    // The type test is what makes the downcast valid, and a record without a shape is passed over.
    for (const OverlapRecord &record : std::as_const(remover.found))
        if (record.shape && record.shape->type() == ShapeType::Path)
            paths.append(static_cast<PathShape *>(record.shape));
    const QList<OverlapRecord> records = remover.found;
    appState().undoManager->push(new UndoDeleteOverlappingLines(paths, [&records]() {
        for (const OverlapRecord &record : records)
            removePathPrimitives(record);
    }));
}

// The rectangle a job covers, the cylinder-correction check, the job-name
// numbering and the switches that framing and test runs flip for a while.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/rect2.h"
#include "geometry/deform/cylindercorrection.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/document/selectionoptions.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undoshapepropertycommands.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/framing/frameadvanced.h"
#include "ui/mainwindow/job/jobroadrules.h"

#include "ui_mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QScopedValueRollback>
#include <QSet>

namespace {

constexpr int kToolLayerT1 = 30;

// The layer's first sub-layer is a Tool layer that frames.
bool framesAsTool(const CutSetting *layer)
{
    // The null test comes first so that a shape's layer can be passed in unchecked, and isEmpty
    // comes before first(), which needs a list with at least one entry.
    return layer && layer->frame && !layer->subLayers.isEmpty() && layer->subLayers.first().type == CutType_Tool;
}

// Step 4's filter: no layer, an output layer, or a framing Tool layer.
bool contributesToJob(const Shape *shape)
{
    const CutSetting *layer = shape->layer;
    return !layer || layer->doOutput || framesAsTool(layer);
}

// Top-level shapes and the members of groups, depth first; a group itself
// contributes only through its members.
template <class Visit>
void walkLeaves(Shape *first, Visit &&visit)
{
    // The recursion hands on the same visitor, so what its lambda captures by reference gathers
    // results across nested groups. Only the Group type is opened; a virtual array reaches the
    // visitor as one shape.
    for (Shape *s = first; s; s = GroupShape::nextSibling(s)) {
        if (s->type() == ShapeType::Group)
            walkLeaves(static_cast<GroupShape *>(s)->firstChild(), visit);
        else
            visit(s);
    }
}

} // namespace

// Grows bounds by the shapes that count and returns whether there is a usable rectangle; on false
// the caller must not read bounds as a job area. outOfArea is written only once a document is
// found.
bool MainWindow::checkOutputBounds(Rect2 &bounds, bool includeEverything, bool checkWorkArea, bool &outOfArea)
{
    ProjectDocument *document = appState().document;
    if (!document)
        return false;
    outOfArea = false;
    bool valid = false;
    const bool cutSelected = ui->cbCutSelected->isChecked();
    const bool selectionOrigin = ui->cbSelectionOrigin->isChecked();
    // With Cut Selected on, the selection alone is measured if the job starts from the selection's
    // origin or the caller wants just the job. If includeEverything is set without selection
    // origin, the whole document is walked instead. This branch makes no work area test, so
    // outOfArea stays false.
    if (cutSelected && (selectionOrigin || !includeEverything)) {
        // The selection, then every array a selected shape is a source of,
        // limited to its selected sources' copies for this call.
        addOutputBoundsOfShapes(m_selection.shapes, m_outputTransform, bounds, valid, false);
        QList<ArrayShape *> arrays;
        for (Shape *s : std::as_const(m_selection.shapes))
            if (s->owningArray && !arrays.contains(s->owningArray))
                arrays.append(s->owningArray);
        for (ArrayShape *array : std::as_const(arrays)) {
            // The flag is put back after measuring, so asking for bounds leaves the array as it
            // was. collectOutputShapes, in contrast, leaves it set for the job that follows.
            const bool was = array->selectedOnly;
            array->selectedOnly = true;
            array->addToOutputBounds(m_outputTransform, bounds, valid, false, false);
            array->selectedOnly = was;
        }
        return valid;
    }
    const Point2 area = appState().workspace.activeSize;
    const Rect2 workArea(0.0f, 0.0f, area.x, area.y);
    walkLeaves(document->firstShape(), [&](Shape *s) {
        if (!includeEverything && !contributesToJob(s))
            return;
        // A shape that is not wholly inside is flagged and left out, and the return ends this
        // visit alone. With the check on, the rectangle therefore covers just the shapes that fit:
        // of three shapes with one sticking out, the other two make up bounds.
        if (checkWorkArea && !workArea.contains(s->bounds())) {
            outOfArea = true;
            return;
        }
        s->addToOutputBounds(m_outputTransform, bounds, valid, true, true);
    });
    return valid;
}

bool MainWindow::outputBounds(Rect2 &bounds)
{
    bool outOfArea = false;
    return checkOutputBounds(bounds, false, false, outOfArea);
}

// Answers CylinderFits where there is nothing to correct, and otherwise tests the shapes and may
// ask the user. validArea is filled only on the ways out below the fits test; force goes past that
// test, so a caller can get the boundary for a design that fits.
int MainWindow::cylinderCorrectionCheck(const QList<Shape *> &shapes, Rect2 &validArea, bool askUser, bool force)
{
    Protocol *protocol = appState().protocol;
    if (!protocol || !protocol->supportsCylinderCorrection())
        return CylinderFits;
    bool enabled = false;
    bool convex = true;
    int32_t axis = 0;
    float diameter = 50.0f;
    float focus = 100.0f;
    if (!protocol->cylinderCorrection(enabled, axis, diameter, focus, convex) || !enabled)
        return CylinderFits;
    const Point2 bed = appState().workspace.activeSize;
    const bool galvo = protocol->isGalvo();
    // A galvo gets one square field from the longer bed side, so a 110 by 100 bed gives 110; other
    // machines pass 0.
    const float fieldSize = galvo ? std::max(bed.x, bed.y) : 0.0f;
    CylinderCorrection correction(galvo, axis, diameter, convex, focus, fieldSize);
    bool fits = true;
    // Without shapes there is no range to test and the design counts as fitting. The range itself
    // is not used here, just the verdict.
    if (!shapes.isEmpty()) {
        float min = 0.0f, max = 0.0f;
        fits = correction.rangeForShapes(shapes, min, max);
    }
    if (fits && !force)
        return CylinderFits;
    validArea = correction.validBoundary(int(bed.x), int(bed.y));
    if (!askUser)
        return CylinderUnfitNotAsked;
    const Units &units = appState().uiUnits;
    // The stored millimetres are multiplied by the factor of the chosen units and cut to six
    // significant digits: with a factor of 0.5, 50 reads 25 plus the unit's abbreviation.
    auto length = [&](float mm) {
        return QString::number(double(mm) * units.lengthFactor, 'g', 6) + units.lengthAbbrev;
    };
    const QString text =
        tr("With the given cylinder correction parameters (%1 %2, mirror dist %3, %4)\nand the current design size "
           "and placement, it is impossible to output the entire design.\nWould you like to continue anyway?\n\nYou "
           "may also click Show Valid Boundary to be shown the valid boundaries")
            .arg(QChar(0x2300))
            .arg(length(diameter), length(focus), axis == 0 ? tr("X axis") : tr("Y axis"));
    const int answer = showAlertChoiceCritical(tr("Impossible Cylinder Correction"), text, tr("&Yes"), tr("&No"),
                                               tr("&Show Valid Boundary"), 1, this);
    // Buttons are numbered from 0 in the order passed above: Yes, No, Show Valid Boundary. An
    // answer that is neither 0 nor 1 counts as the third.
    return answer == 0 ? CylinderUnfitContinue : answer == 1 ? CylinderUnfitDeclined : CylinderUnfitShowArea;
}

void MainWindow::showCorrectionArea(const Rect2 &area)
{
    ProjectDocument *document = appState().document;
    UndoManager *undo = appState().undoManager;
    if (!document || !undo)
        return;
    // Palette entry 30 is the tool layer T1.
    const LayerPaletteEntry *t1 = nullptr;
    // If no entry has this index, t1 stays null and the rectangle is created with a null palette
    // entry.
    for (const LayerPaletteEntry *entry : std::as_const(appState().palette))
        if (entry && entry->index == kToolLayerT1)
            t1 = entry;
    // The group makes the new rectangle and the changed selection one undo step.
    undo->beginGroup();
    undo->setGroupName(tr("Show Valid Correction Area"));
    // The command takes a centre and a size, not a corner: x 10 with width 80 gives a centre at
    // 50.
    auto *create = new UndoCreateRect(Point2(area.x + area.width * 0.5f, area.y + area.height * 0.5f),
                                      Point2(area.width, area.height), t1, 0.0f);
    // Both steps act as they are made.
    undo->push(create);
    // lastShape is read after the first push, when the new rectangle is the document's last shape.
    // Built any earlier, this command would select whatever was last before.
    undo->push(new UndoChangeSelection(QList<Shape *>{document->lastShape()}));
    undo->endGroup();
}

QByteArray MainWindow::incrementTrailingNumber(const QByteArray &name)
{
    return jobroad::incrementTrailingNumber(name);
}

// An empty program returns 0 before the protocol is looked at, so it counts as done even with no
// machine. Otherwise the result is the protocol's own code; last matters for uploads only.
int MainWindow::sendGCodeToController(const QByteArray &gcode, bool fromFile, bool upload, bool last)
{
    Protocol *protocol = appState().protocol;
    if (gcode.isEmpty())
        return 0;
    if (!protocol)
        return kGCodeNotTaken;
    if (upload)
        return protocol->uploadFile(gcode, fromFile, last);
    return protocol->sendJobData(gcode, fromFile, false);
}

// If there are no shapes or the machine refuses, startRequested and offset keep the values the
// caller gave them, so the caller has to initialise both.
void MainWindow::runAdvancedFraming(QWidget *parent, const QList<Shape *> &shapes, bool &startRequested,
                                    Point2 &offset)
{
    if (shapes.isEmpty() || machineRefusesStart(false, true))
        return;
    auto dialog = makeDialog<FrameAdvanced>(parent ? parent : this);
    dialog->protocol = appState().protocol;
    dialog->setShapes(shapes, {});
    // Moving only, and the caller's shapes stay where they are: the offset
    // goes back to the caller, who builds its job from it.
    dialog->configure(true, false, false, false, false);
    dialog->beginFraming();
    {
        // The flag holds just while the dialog runs, and the rollback restores its former value
        // however the block is left.
        const QScopedValueRollback<bool> framing(m_framingInProgress, true);
        execDialog(*dialog);
    }
    startRequested = dialog->startRequested;
    offset = dialog->liveOffset;
}

// Appends to out and adds to crossing without resetting either. A group wholly inside is taken as
// one shape; any other group is opened and its children judged singly. With one child inside, one
// across the edge and one outside, out gains one and crossing goes up by one.
void MainWindow::collectShapesInRect(Shape *group, const Rect2 &rect, QList<Shape *> &out, int &crossing)
{
    if (!group || group->type() != ShapeType::Group)
        return;
    for (Shape *child = static_cast<GroupShape *>(group)->firstChild(); child; child = GroupShape::nextSibling(child)) {
        const Rect2 b = child->bounds();
        if (rect.contains(b, jobroad::kInsideTolerance))
            out.append(child);
        else if (child->type() == ShapeType::Group)
            collectShapesInRect(child, rect, out, crossing);
        else if (rect.intersects(b))
            ++crossing;
    }
}

void MainWindow::focusCanvasAndCommitEdits()
{
    if (!m_canvas)
        return;
    if (m_canvas->tool)
        m_canvas->tool->cancel();
    endTemporaryTool();
    // A number entry being typed in commits its value when it loses focus.
    QWidget *focused = QApplication::focusWidget();
    if (focused && focused != m_canvas) {
        // Focus goes to the canvas and straight back, so the entry commits while the user's typing
        // place is kept.
        m_canvas->setFocus(Qt::OtherFocusReason);
        focused->setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::endTemporaryTool()
{
    if (m_canvas && m_canvas->tool && m_canvas->tool->showsTemporaryShapes())
        selectTool(ToolSelection);
}

void MainWindow::frameCheckFocused()
{
    // Pending entries are committed first so that the framing uses the values just typed.
    focusCanvasAndCommitEdits();
    frameGalvo(true, true, true, true, nullptr);
}

// Sets the check box and the stored option together and returns the former state, which a caller
// passes back in to undo a temporary switch.
bool MainWindow::setCutSelected(bool on)
{
    const bool was = ui->cbCutSelected->isChecked();
    ui->cbCutSelected->setChecked(on);
    setCutSelectedOption(on);
    return was;
}

// Returns the former value for switching back later. Without preferences nothing changes, and
// switching back then changes nothing either.
bool MainWindow::swapOptimizeCuts(bool on)
{
    AppPrefs *prefs = appState().prefs;
    if (!prefs)
        return false;
    const bool was = prefs->optimizeCuts;
    prefs->optimizeCuts = on;
    return was;
}

void MainWindow::setFirstTargetChecked(bool checked)
{
    ui->actionSet_First_Target_Position->setChecked(checked);
}

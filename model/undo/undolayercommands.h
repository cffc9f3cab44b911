#pragma once

// The layer-side steps: shapes moved to another layer, layer order and records,
// tabs and tab modes, the warp and deform points and the material height.

#include "app/core/point2.h"
#include "model/layers/cutsetting.h"
#include "model/undo/undomanager.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

class Shape;

// Puts shapes on another palette layer. Locked shapes and virtual arrays are
// left alone; with toolLayer set, bitmaps keep their layer (tools cannot
// take images). Shapes are not owned.
class UndoChangeCutIndex : public UndoNode
{
public:
    UndoChangeCutIndex(qint32 oldIndex, qint32 newIndex, const QList<Shape *> &shapes, bool toolLayer);
    ~UndoChangeCutIndex() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    qint32 oldIndex;
    qint32 newIndex;
    bool toolLayerChanged = false;
    bool toolLayer;
    QList<Shape *> shapes;
    // Former palette index of every walked leaf shape, in walk order.
    QList<qint32> savedIndices;

private:
    void apply(bool forward);
    void walk(Shape *shape, bool forward, int &counter);
};

// Moves one layer to another place in the output order; the records in
// between (of both layer lists) close up around it.
class UndoChangeCutPriority : public UndoNode
{
public:
    UndoChangeCutPriority(CutSetting *layer, qint32 newPriority);
    ~UndoChangeCutPriority() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    CutSetting *layer; // not owned
    qint32 oldPriority;
    qint32 newPriority;

private:
    void moveTo(qint32 from, qint32 to, bool forward);
};

// Sets the priorities of several layers at once (the layer sort).
class UndoChangeCutPriority_Bulk : public UndoNode
{
public:
    UndoChangeCutPriority_Bulk(const QList<CutSetting *> &layers, const QList<qint32> &newPriorities);
    ~UndoChangeCutPriority_Bulk() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    QList<CutSetting *> layers; // not owned
    QList<qint32> oldPriorities;
    QList<qint32> newPriorities;

private:
    void apply(const QList<qint32> &priorities);
};

// Replaces a whole layer record, or with settingsOnly only its settings
// (name, palette entry, priority and use count stay).
class UndoReplaceCutSetting : public UndoNode
{
public:
    UndoReplaceCutSetting(CutSetting *target, const CutSetting &newRecord, bool settingsOnly);
    ~UndoReplaceCutSetting() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    CutSetting *target; // not owned
    CutSetting stored;
    bool settingsOnly;

private:
    void swap();
};

// Adds, removes or resets the tabs of one shape; kinds as in tabChangeLabel.
// With switchLayerToManual, adding or removing a tab also turns the layer's
// manual tabs on; the layer changes are commands of their own, owned here.
class UndoChangeTabs : public UndoNode
{
public:
    enum Kind : qint32 {
        AddTab = 0,
        RemoveTab = 1,
        RemoveAllTabs = 2,
        SetAutomatic = 3,
        SetManual = 4,
        BackupTabs = 5,
        WizardTabs = 6,
    };

    // newTabs is the tab list kind 6 installs; the other kinds ignore it.
    UndoChangeTabs(Shape *shape, qint32 kind, const Point2 &point, bool switchLayerToManual,
                   const QList<Point2> &newTabs = {});
    ~UndoChangeTabs() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    Shape *shape; // not owned
    QList<Point2> oldTabs;
    QList<Point2> newTabs;
    bool oldManual;
    Point2 point;
    qint32 kind;
    bool switchLayerToManual;
    QList<UndoReplaceCutSetting *> layerCommands; // owned

private:
    void manualStep(CutSetting *layer);
    void tabsStep(CutSetting *layer, bool wanted);
    void dropLayerCommands();
};

// The label of an UndoChangeTabs kind; empty for unknown kinds.
QString tabChangeLabel(qint32 kind);

// Switches shapes between automatic and manual tabs. Each shape's former
// mode (and, when it was manual, its tab list) is recorded, so undo gives
// every shape back its own state.
class UndoChangeTabType : public UndoNode
{
public:
    UndoChangeTabType(const QList<Shape *> &shapes, bool automatic);
    ~UndoChangeTabType() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    QList<Shape *> shapes; // not owned
    bool automatic;
    bool wasAutomatic = false; // the first shape's mode
    QMap<Shape *, QList<Point2>> savedTabLists;
    // Shapes whose mode differed from the new one; only they are switched.
    QHash<Shape *, bool> wasAutomaticByShape;

private:
    void apply();
};

// What the point commands need of the warp and deform tools, which live in
// the canvas layer: take a control-point block and apply it to the shapes
// being worked on (the deform tool through deformSelection(), the warp tool
// through warpSelection(true)). The deform block has 16 points, the warp
// block 4.
class ControlPointTool
{
public:
    virtual ~ControlPointTool();
    virtual void setControlPoints(const QList<Point2> &points) = 0;
    virtual void applyControlPoints() = 0;
};

// One move of a tool's control points: applies the new block, undo the old.
class UndoChangeControlPoints : public UndoNode
{
public:
    ~UndoChangeControlPoints() override;

    void undo() override;
    void redo() override;

    QList<Point2> newPoints;
    QList<Point2> oldPoints;
    ControlPointTool *tool; // not owned

protected:
    UndoChangeControlPoints(ControlPointTool *tool, const QList<Point2> &oldPoints, const QList<Point2> &newPoints);
};

// Clears the tool pointer of every control-point command in the list,
// groups searched member by member, so that an entry that outlives its tool
// only sends its repaint.
void detachControlPointTool(MinList &list, const ControlPointTool *tool);

// One move of the deform tool's control points.
class UndoChangeDeformPoints : public UndoChangeControlPoints
{
public:
    UndoChangeDeformPoints(ControlPointTool *tool, const QList<Point2> &oldPoints, const QList<Point2> &newPoints);
    QString name() const override;
    int mergeId() const override;
};

// One move of the warp tool's control points.
class UndoChangeWarpPoints : public UndoChangeControlPoints
{
public:
    UndoChangeWarpPoints(ControlPointTool *tool, const QList<Point2> &oldPoints, const QList<Point2> &newPoints);
    QString name() const override;
    int mergeId() const override;
};

// Changes the open document's material height.
class UndoEditMaterialHeight : public UndoNode
{
public:
    UndoEditMaterialHeight(float newHeight, float oldHeight);
    ~UndoEditMaterialHeight() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    float oldHeight;
    float newHeight;

private:
    void apply(float height);
};

#pragma once

// Rotary slice planning: a galvo marks a flat field while the object turns
// under it, so a job is cut into slices along the wrapped design axis, each
// marked standing still with the rotary turned to the slice's target.
// Plain logic, so the runner and the frame runner share it and it can be
// measured without a dialog.

#include "model/document/projectsettings.h"

#include <QList>

#include <cstdint>

class Shape;
struct CutPlan;

// One slice of a run; lengths in mm along the wrapped axis, relative to the
// field centre.
struct RotarySlice
{
    float start = 0.0f;
    float end = 0.0f;
    float center = 0.0f;
    int32_t targetSteps = 0; // absolute rotary target, motor steps
    // The rotation the target realises, in mm of surface (before reversal,
    // start offset and wrapping), and how far it lands from the centre.
    float position = 0.0f;
    float error = 0.0f;
    QList<Shape *> shapes; // in cut order; not owned
    // The clipped copies made for this slice (also in shapes); owned.
    QList<Shape *> ownedShapes;
};

// Deletes the slice's clipped copies and empties both its lists.
void releaseSlice(RotarySlice &slice);

// pi as the rotary work (planning and the set-ups' calculator) uses it, in
// single precision.
inline constexpr float kRotaryPi = 3.1415927f;

// Motor steps after which a target folds back: whole rotations of about
// 131072 steps.
int32_t rotaryWrapSteps(float stepsPerUnit);

// How many pieces of piece length cover length; 0 when none can (a piece
// without length, or a count no real design gives).
int32_t rotaryPieceCount(float length, float piece);

// The planning values and the slice list of one run. Owns the slices'
// clipped copies; GUI thread only.
class RotaryPlanner
{
public:
    RotaryPlanner() = default;
    ~RotaryPlanner();
    RotaryPlanner(const RotaryPlanner &) = delete;
    RotaryPlanner &operator=(const RotaryPlanner &) = delete;

    // The record's circumference, effective split and wrap length.
    void updateSplit();
    // The extent of items' path shapes along the axis, grown by
    // kDesignMargin each side; false (and nothing set) without one.
    bool measureDesign(const QList<Shape *> &items);
    // Centre, target, position and error of the slice from its start and end.
    void setSliceTarget(RotarySlice &slice) const;
    // Replaces the slice list with a plan of plan's output in running order.
    // A plan without path shapes gives no slices.
    void planSlices(const CutPlan &plan);
    // Releases every slice and empties the list.
    void discardSlices();

    static constexpr float kDesignMargin = 0.025f;
    // Slices whose rotated positions are closer than this run as one.
    static constexpr float kSamePosition = 0.0001f;

    // Set by the caller before planning.
    GalvoRotaryConfig config;
    int32_t originSteps = 0; // the rotary position the run starts from
    float halfField = 0.0f;  // half the field along the axis, mm

    // Computed by updateSplit and measureDesign.
    float circumference = 0.0f;
    float effectiveSplit = 0.0f;
    int32_t wrapSteps = 1;
    float designStart = 0.0f;
    float designLength = 0.0f;
    float designCenter = 0.0f;

    QList<RotarySlice> slices;

private:
    bool alongX() const { return config.axis == 0; }
    int32_t pieceCount(float length) const { return rotaryPieceCount(length, effectiveSplit); }
    void planBands(const QList<Shape *> &group, QList<RotarySlice> &out) const;
    void planWholeShapes(const QList<Shape *> &group, QList<RotarySlice> &out) const;
    void mergeEqualPositions();
};

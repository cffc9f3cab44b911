#pragma once

// The HPGL import: pen-down runs of a plot become paths, single-point
// strokes tiny circles, pens 0-23 select layers.

#include "app/core/point2.h"
#include "io/importlimits.h"
#include "io/translator.h"
#include "model/shapes/pathlist.h"

#include <QByteArray>
#include <QList>

class CutSetting;
class GroupShape;
class PathShape;

class HPGLTranslator : public Translator
{
public:
    HPGLTranslator();
    ~HPGLTranslator() override;

    QString name() const override;
    static Translator *create();

    // A group mirrored by the device's origin flags, or null when it holds
    // no shape (or a limit was crossed).
    Shape *importFile(const char *data, qint64 length) override;

    // Plotter units per inch of PU, PD and PA; the centre of an AA arc is
    // always read in the first.
    static constexpr float UnitsPerInch = 1016.0f;
    static constexpr float UnitsPerInch1000 = 1000.0f;
    static constexpr float RadiansPerDegree = 0.017453292f;
    static constexpr float DotRadius = 0.025f;
    static constexpr float GapTolerance = 0.001f;

private:
    void readCommand(const QByteArray &piece);
    void penCommand(const QByteArray &piece);
    void arcCommand(const QByteArray &piece);
    void startPath(const Point2 &at);
    // A path to extend: the current one, or a new one at the last point.
    PathShape *extendablePath();
    void appendVertex(const Vert &v);
    void finishPath();
    void keepPath(PathShape *path);

    float m_mmPerUnit;
    CutSetting *m_layer = nullptr;
    GroupShape *m_group = nullptr;
    PathShape *m_path = nullptr;
    bool m_penDown = false;
    Point2 m_last;
    ImportBudget m_budget;
};

// The parameters after a command's letters: split at "," when there is one,
// else at single blanks; an element that is no finite float reads as 0.
QList<float> hpglParameters(const QByteArray &piece);

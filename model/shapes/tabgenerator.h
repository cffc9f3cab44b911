#pragma once

// Places the automatic tabs of one layer's shapes at once, so that holes can
// be told from outlines; Shape::regenerateLayerTabs runs it.

#include "app/core/matrix2.h"
#include "app/core/point2.h"

#include <QHash>
#include <QList>

class CutSetting;
class PathShape;
class Shape;

// Short-lived; owns the world-path pieces it makes.
class TabGenerator
{
public:
    TabGenerator() = default;
    ~TabGenerator();
    TabGenerator(const TabGenerator &) = delete;
    TabGenerator &operator=(const TabGenerator &) = delete;

    void run();
    // Points every step along the piece, the first at offset (or at the
    // start when offset is 0), mapped through inverse.
    QList<Point2> placeTabs(PathShape *piece, float step, float offset, const Matrix2 &inverse);
    void clearPieces();

    CutSetting *layer = nullptr; // not owned
    QList<Shape *> shapes;       // not owned
    QList<PathShape *> pieces;   // owned
    QHash<PathShape *, Shape *> owners;
    bool skipInner = false;
    bool useSpacing = true;
    float spacing = 0.0f;
    int32_t count = 0;
    int32_t countMax = 0;
    bool limitMax = false;
};

/*
 * Gives each job-file test its own layer lists and preferences, and reduces an imported shape tree
 * to values that are easy to compare. SetUp() saves the program-wide prefs pointer and layer
 * index, and TearDown() puts them back. The readers build on each other: children() walks the
 * group, pathAt() picks one child as a path, segments() takes its end points and expectSegments()
 * compares them.
 */
#pragma once

// Shared set-up of the job-file import tests: the program's layer lists and
// a preferences record of their own, and readers of the returned geometry.

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "tests/model/layers/cutsettingtestkit.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <memory>

// One straight or curved primitive by its end points.
struct Segment
{
    float ax, ay, bx, by;
};

class JobFileTest : public ShapeTest
{
protected:
    void SetUp() override
    {
        lists = std::make_unique<ScopedLayerLists>();
        savedPrefs = appState().prefs;
        appState().prefs = &prefs;
        savedLayerIndex = appState().currentLayerIndex;
    }
    // appState().prefs points into this fixture until here, so it has to be restored before the
    // fixture is destroyed.
    void TearDown() override
    {
        appState().currentLayerIndex = savedLayerIndex;
        appState().prefs = savedPrefs;
        lists.reset();
        ShapeTest::TearDown();
    }

    static QByteArray fixture(const char *name)
    {
        QFile f(QStringLiteral(VT_TEST_DATA_DIR "/jobfiles/") + QLatin1String(name));
        // ASSERT cannot be used in a function that returns a value. If the file does not open, the
        // test is marked failed and goes on with empty bytes.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return f.readAll();
    }

    // Looks the layer up by pointer; -1 means that it is not one of the vector layers. The shape
    // must not be null.
    static int layerIndex(const Shape *s)
    {
        return int(appState().defaultVectorCuts.indexOf(s->layer));
    }

    // Null or a shape that is no group gives an empty list, so a failed import shows up as a wrong
    // count.
    static QList<Shape *> children(const Shape *group)
    {
        QList<Shape *> out;
        if (!group || group->type() != ShapeType::Group)
            return out;
        const auto *g = static_cast<const GroupShape *>(group);
        for (Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c))
            out.append(c);
        return out;
    }

    // The outline of the group's child i; null past the last child.
    static PathShape *pathAt(const Shape *group, int i)
    {
        const QList<Shape *> c = children(group);
        return i < c.size() ? c.at(i)->toPath() : nullptr;
    }

    // A curve is reduced to its chord, as the handles are dropped. Null gives an empty list.
    static QList<Segment> segments(const PathShape *p)
    {
        QList<Segment> out;
        if (!p)
            return out;
        for (const Prim &q : p->prims) {
            const Vert &a = p->verts.at(q.start);
            const Vert &b = p->verts.at(q.end);
            out.append({a.x, a.y, b.x, b.y});
        }
        return out;
    }

    static void expectSegments(const QList<Segment> &got, const QList<Segment> &want,
                               const char *what, float tolerance = 1e-4f)
    {
        // A wrong count leaves this helper before the loop can index past the shorter list; the
        // calling test still runs on.
        ASSERT_EQ(got.size(), want.size()) << what;
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].ax, want[i].ax, tolerance) << what << " segment " << i;
            EXPECT_NEAR(got[i].ay, want[i].ay, tolerance) << what << " segment " << i;
            EXPECT_NEAR(got[i].bx, want[i].bx, tolerance) << what << " segment " << i;
            EXPECT_NEAR(got[i].by, want[i].by, tolerance) << what << " segment " << i;
        }
    }

    std::unique_ptr<ScopedLayerLists> lists;
    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    qint32 savedLayerIndex = -1;
};

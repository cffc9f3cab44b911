#pragma once

// Shared set-up of the DXF import tests: preferences of their own, a
// translator per import, DXF text built from group-code/value pairs, and the
// world geometry of a result (its paths, bounds and length).

#include "app/core/appstate.h"
#include "io/dxf/dxftranslator.h"
#include "model/document/appprefs.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "tests/model/layers/cutsettingtestkit.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <QFile>

#include <cmath>
#include <memory>
#include <utility>

using DxfPairs = QList<std::pair<int, QByteArray>>;

// The pairs as DXF text, one group per two lines, ending with LF.
inline QByteArray dxfText(const DxfPairs &pairs)
{
    QByteArray out;
    for (const auto &[code, value] : pairs)
        out += QByteArray::number(code).rightJustified(3, ' ') + '\n' + value + '\n';
    return out;
}

// An ENTITIES section around the given records, with an optional HEADER and
// TABLES section before it.
inline QByteArray dxfDrawing(const DxfPairs &entities, const DxfPairs &tables = {},
                             const DxfPairs &header = {}, const DxfPairs &blocks = {})
{
    DxfPairs all;
    if (!header.isEmpty()) {
        all << std::pair{0, QByteArray("SECTION")} << std::pair{2, QByteArray("HEADER")} << header
            << std::pair{0, QByteArray("ENDSEC")};
    }
    if (!tables.isEmpty()) {
        all << std::pair{0, QByteArray("SECTION")} << std::pair{2, QByteArray("TABLES")} << tables
            << std::pair{0, QByteArray("ENDSEC")};
    }
    if (!blocks.isEmpty()) {
        all << std::pair{0, QByteArray("SECTION")} << std::pair{2, QByteArray("BLOCKS")} << blocks
            << std::pair{0, QByteArray("ENDSEC")};
    }
    all << std::pair{0, QByteArray("SECTION")} << std::pair{2, QByteArray("ENTITIES")} << entities
        << std::pair{0, QByteArray("ENDSEC")} << std::pair{0, QByteArray("EOF")};
    return dxfText(all);
}

inline QByteArray readDxfFixture(const QString &name)
{
    QFile file(QStringLiteral(VT_TEST_DATA_DIR "/dxf/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DxfTest : public ShapeTest
{
protected:
    void SetUp() override
    {
        lists = std::make_unique<ScopedLayerLists>();
        savedPrefs = appState().prefs;
        appState().prefs = &prefs;
        prefs.dxfAutoClose = 0.0f; // joining is tested on its own
    }
    void TearDown() override
    {
        result.reset();
        dxf.reset();
        appState().prefs = savedPrefs;
        lists.reset();
        ShapeTest::TearDown();
    }

    // A whole import by a new translator; the result is kept in result.
    Shape *import(const QByteArray &bytes)
    {
        result.reset();
        dxf = std::make_unique<DXFTranslator>();
        dxf->quiet = true;
        result.reset(dxf->importFile(bytes.constData(), bytes.size()));
        return result.get();
    }
    GroupShape *group() const { return static_cast<GroupShape *>(result.get()); }

    QList<Shape *> children() const
    {
        QList<Shape *> out;
        if (result)
            for (Shape *s = group()->firstChild(); s; s = GroupShape::nextSibling(s))
                out.append(s);
        return out;
    }
    Shape *child(int index) const
    {
        const QList<Shape *> c = children();
        return index < c.size() ? c.at(index) : nullptr;
    }

    // World paths of the result (owned by the caller of collect).
    struct World
    {
        QList<Shape *> paths;
        ~World() { qDeleteAll(paths); }
        double length() const
        {
            double total = 0;
            for (Shape *p : paths)
                total += static_cast<PathShape *>(p)->length(&Matrix2::identity);
            return total;
        }
        Rect2 bounds() const
        {
            Rect2 box;
            bool first = true;
            for (Shape *p : paths) {
                const Rect2 b = p->bounds();
                if (first)
                    box = b;
                box.include(Point2(b.x, b.y));
                box.include(Point2(b.right(), b.y + b.height));
                first = false;
            }
            return box;
        }
    };
    void collect(Shape *root, World &world) const
    {
        Shape::collectWorldPaths(root, world.paths, 0.0005f);
    }

    std::unique_ptr<ScopedLayerLists> lists;
    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    std::unique_ptr<DXFTranslator> dxf;
    std::unique_ptr<Shape> result;
};

#pragma once

// Shared set-up of the SVG import tests: a translator, a parsed fragment and
// the group the readers fill, with the readers called in user units (the
// identity as the parent matrix, no viewport) or a whole import.

#include "app/core/appstate.h"
#include "io/svgtranslator.h"
#include "io/translatoralert.h"
#include "model/document/appprefs.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "tests/model/layers/cutsettingtestkit.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <QDomDocument>
#include <QStringList>

#include <memory>

class SvgReadTest : public ShapeTest
{
protected:
    void SetUp() override
    {
        lists = std::make_unique<ScopedLayerLists>();
        savedPrefs = appState().prefs;
        appState().prefs = &prefs;
        svg = std::make_unique<SVGTranslator>();
        group = std::make_unique<GroupShape>();
    }
    void TearDown() override
    {
        result.reset();
        group.reset();
        svg.reset();
        appState().prefs = savedPrefs;
        lists.reset();
        ShapeTest::TearDown();
    }

    // The children of the fragment's root, read in user units into group.
    void read(const QString &xml, QColor colour = QColor(0, 0, 0))
    {
        ASSERT_TRUE(bool(doc.setContent(xml))) << xml.toStdString();
        svg->importChildren(doc.documentElement(), Matrix2::identity, group.get(), colour);
    }
    // A whole import of the bytes; the result is kept in result.
    Shape *import(const QByteArray &bytes)
    {
        result.reset(svg->importFile(bytes.constData(), bytes.size()));
        return result.get();
    }

    PathShape *path(int index) const
    {
        Shape *s = group->firstChild();
        for (int i = 0; s && i < index; ++i)
            s = GroupShape::nextSibling(s);
        return s ? s->toPath() : nullptr;
    }
    static QList<Point2> points(const PathShape *p)
    {
        QList<Point2> out;
        for (const Vert &v : p->verts)
            out.append(Point2(v.x, v.y));
        return out;
    }

    std::unique_ptr<ScopedLayerLists> lists;
    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    QDomDocument doc;
    std::unique_ptr<SVGTranslator> svg;
    std::unique_ptr<GroupShape> group;
    std::unique_ptr<Shape> result;
};

// The same with the alert hook collecting the texts of the messages shown.
class SvgAlertTest : public SvgReadTest
{
protected:
    void SetUp() override
    {
        SvgReadTest::SetUp();
        setTranslatorAlertHook([this](const QString &, const QString &text) { alerts.append(text); });
    }
    void TearDown() override
    {
        setTranslatorAlertHook({});
        SvgReadTest::TearDown();
    }

    QStringList alerts;
};

// The world bounds of the first leaf shape of a result, or of the shape.
inline Shape *firstLeaf(Shape *s)
{
    while (s && s->type() == ShapeType::Group)
        s = static_cast<GroupShape *>(s)->firstChild();
    return s;
}

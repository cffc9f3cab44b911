// The SignCut Pro import: the document walked element by element with a
// stream reader; elements it does not know are skipped with their content.

#include "io/jobfiles/scprotranslator.h"

#include "app/core/appstate.h"
#include "app/core/matrix2.h"
#include "io/translatoralert.h"
#include "model/document/appprefs.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QXmlStreamReader>

#include <cmath>

namespace {

float readFloat(QStringView text, bool *ok = nullptr)
{
    bool good = false;
    const float v = text.toFloat(&good);
    good = good && std::isfinite(v);
    if (ok)
        *ok = good;
    return good ? v : 0.0f;
}

// The children of the current element, one at a time; false at its end (or
// at an error, which ends the whole reading).
bool nextChild(QXmlStreamReader &xml)
{
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
            return false;
        default:
            break;
        }
    }
    return false;
}

} // namespace

Point2 signCutPoint(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return Point2();
    return Point2(readFloat(parts.at(0)), readFloat(parts.at(1)));
}

SCProTranslator::~SCProTranslator()
{
    delete m_group;
}

QString SCProTranslator::name() const
{
    return QStringLiteral("SignCut Pro");
}

Translator *SCProTranslator::create()
{
    return new SCProTranslator;
}

Shape *SCProTranslator::importFile(const char *data, qint64 length)
{
    if (!data || length <= 0)
        return nullptr;
    m_scale = Point2(1.0f, 1.0f);
    m_group = new GroupShape;

    // Qt's stream reader fetches no external entity; the bytes are all that
    // is read.
    QXmlStreamReader xml(QByteArray::fromRawData(data, qsizetype(length)));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("SignCut"))
            readSignCut(xml);
        break;
    }

    GroupShape *group = takeWithinBudget(m_group, m_budget);
    if (!group)
        return nullptr;
    // Nothing read is nothing imported, whatever the root was.
    if (group->childCount() == 0) {
        delete group;
        return nullptr;
    }
    const AppPrefs *prefs = appState().prefs;
    const Point2 scale = prefs ? prefs->toDeviceCoords(m_scale) : m_scale;
    Matrix2 m = group->transform;
    m.scale(scale);
    group->setTransform(m);
    // Finite points and a finite scale can still multiply past the float
    // range, handles included: such a contour has no place on any bed.
    group->invalidate();
    return keepInRange(group, m_budget);
}

void SCProTranslator::readSignCut(QXmlStreamReader &xml)
{
    while (nextChild(xml)) {
        if (xml.name() == QLatin1String("Image"))
            readImage(xml);
        else
            xml.skipCurrentElement();
    }
}

void SCProTranslator::readImage(QXmlStreamReader &xml)
{
    while (nextChild(xml)) {
        if (xml.name() == QLatin1String("Scale"))
            readScale(xml);
        else if (xml.name() == QLatin1String("Paths"))
            readPaths(xml);
        else
            xml.skipCurrentElement();
    }
}

void SCProTranslator::readScale(QXmlStreamReader &xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    // A factor that is no finite number, or 0, would leave the drawing
    // without size; it keeps its 1.
    bool ok = false;
    if (attributes.hasAttribute(QLatin1String("x"))) {
        const float v = readFloat(attributes.value(QLatin1String("x")), &ok);
        if (ok && v != 0.0f)
            m_scale.x = v;
    }
    if (attributes.hasAttribute(QLatin1String("y"))) {
        const float v = readFloat(attributes.value(QLatin1String("y")), &ok);
        if (ok && v != 0.0f)
            m_scale.y = v;
    }
    xml.skipCurrentElement();
}

void SCProTranslator::readPaths(QXmlStreamReader &xml)
{
    while (nextChild(xml) && !m_budget.exceeded()) {
        if (xml.name() == QLatin1String("Path"))
            readPath(xml);
        else
            xml.skipCurrentElement();
    }
}

void SCProTranslator::readPath(QXmlStreamReader &xml)
{
    auto *path = new PathShape;
    path->layer = defaultCutSettingForLayer(0, false);
    // Added without notifying; the group is invalidated once at the end.
    m_group->addChild(path, false);
    while (nextChild(xml) && !m_budget.exceeded()) {
        if (xml.name() == QLatin1String("Nodes"))
            readNodes(xml, path);
        else
            xml.skipCurrentElement();
    }

    if (path->prims.isEmpty()) {
        m_group->removeChild(path, false);
        delete path;
        return;
    }
    // A path whose points span more than the float range is dropped.
    path->invalidate();
    if (!shapeTreeBoundsFinite(path)) {
        m_group->removeChild(path, false);
        delete path;
        return;
    }
    m_budget.addShapes(1);
    QList<Vert> &v = path->verts;
    const Vert &last = v.last();
    if (v.size() > 1 && last.x == v.first().x && last.y == v.first().y) {
        // Closed onto the first node, which takes the last one's incoming
        // handle.
        v.first().c1x = last.c1x;
        v.first().c1y = last.c1y;
        path->prims.last().end = 0;
        v.removeLast();
    }
}

void SCProTranslator::readNodes(QXmlStreamReader &xml, PathShape *path)
{
    while (nextChild(xml) && !m_budget.exceeded()) {
        if (xml.name() == QLatin1String("Node"))
            readNode(xml, path);
        else
            xml.skipCurrentElement();
    }
}

void SCProTranslator::readNode(QXmlStreamReader &xml, PathShape *path)
{
    const QXmlStreamAttributes a = xml.attributes();
    const int status = a.value(QLatin1String("status")).toInt();
    const Point2 point = signCutPoint(a.value(QLatin1String("point")).toString());
    const int n = int(path->verts.size());

    Vert v(point.x, point.y);
    v.c0x = v.c0y = 0.0f;
    v.c1x = v.c1y = 0.0f;
    if (!(status & StartsContour)) {
        if (n > 0) {
            const Point2 bez1 = signCutPoint(a.value(QLatin1String("bez1")).toString());
            path->verts[n - 1].c0x = bez1.x;
            path->verts[n - 1].c0y = bez1.y;
        }
        const Point2 bez2 = signCutPoint(a.value(QLatin1String("bez2")).toString());
        v.c1x = bez2.x;
        v.c1y = bez2.y;
    }
    path->verts.append(v);
    m_budget.addVertices(1);

    if (n > 0) {
        const Vert &from = path->verts.at(n - 1);
        const bool straight = from.c0x == from.x && from.c0y == from.y && v.c1x == v.x && v.c1y == v.y;
        path->prims.append(Prim(straight ? Prim::Line : Prim::Cubic, n - 1, n));
    }
    xml.skipCurrentElement();
}

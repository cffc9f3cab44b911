#pragma once

// Pieces the shape element reader shares between its files.

#include "model/layers/valueattributes.h"

#include <QLatin1StringView>
#include <QStringView>
#include <QXmlStreamAttributes>

#include <cmath>
#include <cstdint>

class ArrayShape;
class BarCodeShape;
class BitmapShape;
class PathShape;
class ProjectDocument;
class TextShape;

namespace shaperead {

using L1 = QLatin1StringView;

// ---- attribute conventions ----

inline int32_t intValue(QStringView text)
{
    qint32 v = 0;
    return parseValueInt(text, v) ? v : 0;
}

inline float floatValue(QStringView text)
{
    float v = 0.0f;
    return parseValueFloat(text, v) && std::isfinite(v) ? v : 0.0f;
}

class Attrs
{
public:
    explicit Attrs(const QXmlStreamAttributes &a) : attrs(a) {}

    bool has(L1 name) const { return attrs.hasAttribute(name); }
    bool nonEmpty(L1 name) const { return !attrs.value(name).isEmpty(); }
    QStringView text(L1 name) const { return attrs.value(name); }
    int32_t integer(L1 name) const { return intValue(attrs.value(name)); }
    float number(L1 name) const { return floatValue(attrs.value(name)); }
    bool flag(L1 name) const { return integer(name) != 0; }

    // Present-only readers: leave the target when the attribute is absent.
    template <typename T>
    void intIfPresent(L1 name, T &target) const
    {
        if (has(name))
            target = T(integer(name));
    }
    template <typename T>
    void flagIfPresent(L1 name, T &target) const
    {
        if (has(name))
            target = T(flag(name) ? 1 : 0);
    }
    void floatIfPresent(L1 name, float &target) const
    {
        if (has(name))
            target = number(name);
    }

    const QXmlStreamAttributes &attrs;
};

// What one element carries from its attributes to its children and finish.
struct ElementState
{
    int32_t vertId = -1;
    int32_t primId = -1;
    int32_t arrayId = -1;
    // The path's lists as read stand in this document's pools.
    bool vertsPooled = false;
    bool primsPooled = false;
    bool fontMissing = false;
    bool discardAtFinish = false;
    bool discardNow = false;
};

// Set while a shape list (paste, import) is read: such documents come from
// outside, so their images never make the reader open local files.
bool readingShapeList();

// The attributes of each type, read into the new shape.
void readPathAttributes(ProjectDocument &doc, PathShape *path, const Attrs &a, ElementState &st);
void readTextAttributes(ProjectDocument &doc, TextShape *text, const Attrs &a, ElementState &st);
void readBitmapAttributes(ProjectDocument &doc, BitmapShape *bitmap, const Attrs &a, ElementState &st);
void readBarcodeAttributes(BarCodeShape *barcode, const Attrs &a);
void readArrayAttributes(ProjectDocument &doc, ArrayShape *array, const Attrs &a, ElementState &st);
// The two corrections of a text after its children.
void compensateTextMirror(ProjectDocument &doc, TextShape *text);
void adjustOldLineSpacing(ProjectDocument &doc, TextShape *text);

} // namespace shaperead

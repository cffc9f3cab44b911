#pragma once

// The SignCut Pro import: an XML document of contours read node by node,
// each node a point with its two Bézier handles, scaled by the document's
// scale.

#include "app/core/point2.h"
#include "io/importlimits.h"
#include "io/translator.h"

class GroupShape;
class PathShape;
class QXmlStreamReader;

class SCProTranslator : public Translator
{
public:
    ~SCProTranslator() override;

    QString name() const override;
    static Translator *create();

    // A group of the document's paths, or null when the file holds none (no
    // SignCut root, no path with a segment) or a limit was crossed.
    Shape *importFile(const char *data, qint64 length) override;

    static constexpr int StartsContour = 0x4000;

private:
    void readSignCut(QXmlStreamReader &xml);
    void readImage(QXmlStreamReader &xml);
    void readScale(QXmlStreamReader &xml);
    void readPaths(QXmlStreamReader &xml);
    void readPath(QXmlStreamReader &xml);
    void readNodes(QXmlStreamReader &xml, PathShape *path);
    void readNode(QXmlStreamReader &xml, PathShape *path);

    GroupShape *m_group = nullptr;
    Point2 m_scale{1.0f, 1.0f};
    ImportBudget m_budget;
};

// A "point", "bez1" or "bez2" value: two numbers between ";", empty parts
// dropped; anything else gives (0, 0). A part that is no finite float reads
// as 0.
Point2 signCutPoint(const QString &text);

// The overhead camera alignment's target, built with the program's shapes.

#include "alignmenttargets.h"

#include "app/core/matrix2.h"
#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/textshape.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace alignmenttargets {

// index must be 0 to 3, since it subscripts the corner table directly.
Point2 markCentre(int index)
{
    static const Point2 corners[4] = {{-kHalfSide, kHalfSide}, {kHalfSide, kHalfSide}, {kHalfSide, -kHalfSide},
                                      {-kHalfSide, -kHalfSide}};
    return corners[index];
}

// Each axis steps from the mark towards the origin, the sign taken from the mark's own side: mark
// 1 at (-90, 90) gives (-76, 76), mark 3 at (90, -90) gives (76, -76).
Point2 numberCentre(int index)
{
    const Point2 m = markCentre(index);
    return Point2(m.x - (m.x > 0 ? kNumberInset : -kNumberInset), m.y - (m.y > 0 ? kNumberInset : -kNumberInset));
}

namespace {

// The shape is centred on its own origin and placed by the translation alone, so mapping (0, 0)
// through its transform gives the mark's centre back; the tests read it that way.
EllipseShape *circle(const Point2 &centre, float radius)
{
    auto *ring = new EllipseShape;
    ring->radiusX = radius;
    ring->radiusY = radius;
    ring->layer = defaultCutSettingForLayer(1, false);
    ring->setTransform(Matrix2::fromTranslation(centre));
    return ring;
}

} // namespace

// For each mark the ring goes in before the dot, and the marks go in by number. The tests rely on
// this: they expect the radii as 5 then 1.5 and the texts as 1 to 4 in leaf order.
GroupShape *buildTarget()
{
    auto *group = new GroupShape;
    for (int i = 0; i < 4; ++i) {
        group->addChild(circle(markCentre(i), kRingRadius), false);
        group->addChild(circle(markCentre(i), kDotRadius), false);
        auto *number = new TextShape;
        number->font.family = QStringLiteral("Arial");
        number->font.displayName = number->font.family;
        number->height = kNumberHeight;
        number->alignH = 1;
        number->alignV = 1;
        number->layer = defaultCutSettingForLayer(0, false);
        number->setText(QString::number(i + 1));
        number->setTransform(Matrix2::fromTranslation(numberCentre(i)));
        group->addChild(number, false);
    }
    group->invalidate();
    return group;
}

bool writeTargetProject(const QString &path)
{
    ProjectDocument document;
    document.addShape(buildTarget(), false);
    return document.saveToFile(path, 0, QString());
}

QImage drawTargetPicture()
{
    // 2 pixels per millimetre around the 180 mm square, local y up.
    constexpr int kScale = 2;
    constexpr int kMargin = 20;
    // (90 + 5) x 2 = 190 mm, which is 380 pixels, plus the margin on both sides: 420 pixels
    // square.
    const int side = int(2 * (kHalfSide + kRingRadius)) * kScale + 2 * kMargin;
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(QColor(222, 196, 150));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Local y runs up and picture rows run down, hence the minus: mark 1 at (-90, 90) lands on
    // pixel (30, 30).
    const auto at = [&](const Point2 &mm) {
        return QPointF(side / 2.0 + mm.x * kScale, side / 2.0 - mm.y * kScale);
    };
    p.setPen(QPen(QColor(70, 45, 20), 2.0));
    p.setBrush(Qt::NoBrush);
    QFont font;
    font.setPixelSize(int(kNumberHeight * kScale));
    font.setBold(true);
    p.setFont(font);
    for (int i = 0; i < 4; ++i) {
        const QPointF c = at(markCentre(i));
        p.drawEllipse(c, kRingRadius * kScale, kRingRadius * kScale);
        p.drawEllipse(c, kDotRadius * kScale, kDotRadius * kScale);
        const QPointF n = at(numberCentre(i));
        const QRectF box(n.x() - 20, n.y() - 20, 40, 40);
        p.drawText(box, Qt::AlignCenter, QString::number(i + 1));
    }
    // The order the marks are clicked in.
    p.setPen(QPen(QColor(40, 110, 200, 160), 1.5, Qt::DashLine));
    QPainterPath order;
    order.moveTo(at(markCentre(0)));
    for (int i = 1; i < 4; ++i)
        order.lineTo(at(markCentre(i)));
    p.drawPath(order);
    // The painter is ended before the picture is handed out, so nothing is still painting on the
    // image that leaves.
    p.end();
    return picture;
}

} // namespace alignmenttargets

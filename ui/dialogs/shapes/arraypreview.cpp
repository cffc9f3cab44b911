// The array dialogs' stand-in preview and their refusals.

#include "ui/dialogs/shapes/arraypreview.h"

#include "model/shapes/arraybuilder.h"
#include "model/shapes/pathshape.h"
#include "ui/alerts/alertbox.h"

#include <QCoreApplication>

namespace {

// For the free functions here, which have no QObject class to supply a translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("ArrayPreview", text);
}

} // namespace

namespace arraypreview {

// Draws the box once per placement as four lines, in one path, instead of copying the real shapes.
// The path is newly allocated and not kept here, so the caller takes it over.
PathShape *standIn(const QList<Matrix2> &placements, const Rect2 &box, CutSetting *layer)
{
    QList<Vert> verts;
    QList<Prim> prims;
    verts.reserve(4 * placements.size());
    prims.reserve(4 * placements.size());
    // Listed around the box, so joining neighbours gives its sides and not its diagonals.
    const Point2 corners[4] = {Point2(box.x, box.y), Point2(box.x + box.width, box.y),
                               Point2(box.x + box.width, box.y + box.height), Point2(box.x, box.y + box.height)};
    for (const Matrix2 &m : placements) {
        // Index of this copy's first vertex. For the second copy it is 4, and the lines run 4-5,
        // 5-6, 6-7 and, through the modulo, 7-4.
        const int base = int(verts.size());
        for (const Point2 &c : corners) {
            const Point2 p = m.map(c);
            verts.append(Vert(p.x, p.y));
        }
        for (int k = 0; k < 4; ++k)
            prims.append(Prim(Prim::Line, base + k, base + (k + 1) % 4));
    }
    auto *path = new PathShape;
    path->verts = VertList(verts);
    path->prims = PrimList(prims);
    path->layer = layer;
    path->invalidate();
    return path;
}

// True means refused, with the user already told. Exactly kMaxCopies shapes still pass.
bool refuseTooMany(qint64 shapes, QWidget *parent)
{
    if (shapes <= ArrayBuilder::kMaxCopies)
        return false;
    showAlertWarning(tr("Array too large"),
                     tr("This array would add %1 shapes to the design, more than the %2 it can hold.\n"
                        "Choose fewer copies.")
                         .arg(shapes)
                         .arg(ArrayBuilder::kMaxCopies),
                     false, false, parent);
    return true;
}

// Just tells the user; undoing a half-made array is left to the caller.
void reportNoMemory(qint64 shapes, QWidget *parent)
{
    showAlertWarning(tr("Array too large"),
                     tr("There is not enough memory to make the %1 shapes of this array.\nChoose fewer copies.")
                         .arg(shapes),
                     false, false, parent);
}

} // namespace arraypreview

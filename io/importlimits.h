#pragma once

// Limits every importer keeps while reading untrusted bytes, and the checks
// that go with them: nesting before a tree is built, shapes and vertices made
// in one import, the depth of the returned group tree, finite numbers.
// The values lie far above what real drawings reach; crossing one stops the
// import with one message and a null result.

#include <QString>
#include <QtGlobal>

#include <cmath>

class MinList;
class Shape;
struct Matrix2;
struct Point2;

namespace ImportLimits {
// Bytes of one file named from outside (a project, a drawing, an image):
// checked before the file is read, and never read past.
constexpr qint64 MaxFileBytes = qint64(1) << 30;
// Element nesting of an XML file. The readers and Qt's DOM recurse once per
// level, so this is checked before a tree is built or walked.
constexpr int MaxElementDepth = 512;
// Depth of the returned group tree (shapes are deleted and measured
// recursively).
constexpr int MaxGroupDepth = 512;
// Shapes and path vertices made in one import; this bounds the fan-out of
// copies of referenced definitions too.
constexpr qint64 MaxShapes = 1000000;
constexpr qint64 MaxVertices = 20000000;
// Bytes the decompressors of one import may produce together: a few
// kilobytes of compressed data can stand for gigabytes.
constexpr qint64 MaxDecodedBytes = qint64(256) << 20;
// Decoded image memory of one import, at four bytes a pixel: each image is
// held to the memory free on its own, and this bounds how many a small file
// of well-compressed pictures can make.
constexpr qint64 MaxImageBytes = qint64(1) << 30;
// Millimetres from the origin past any machine bed: coordinates beyond come
// only from damaged or hostile files, and curves reaching there would leave
// the range of a path's numbers.
constexpr float MaxCoordinate = 1e12f;
} // namespace ImportLimits

// What crossed its limit, for the one message of a stopped import.
enum class ImportLimit {
    None,
    ElementDepth,
    GroupDepth,
    Shapes,
    Vertices,
    ImageSize,
    // Compressed data that unpacks past the decoders' allowance.
    DecodedData,
    // Data nested inside itself (embedded files, forms) past its bound.
    NestedData,
};

QString importLimitText(ImportLimit which);
// Reports a crossed limit through the alert hook (the debug log with quiet).
void reportImportLimit(ImportLimit which, bool quiet);
// The alert of shapes left out for coordinates out of range (the debug log
// with quiet).
void reportCoordinatesOutOfRange(bool quiet);

// Counts what one import makes. Once a count passes its limit the budget
// stays exceeded and remembers the first limit crossed.
class ImportBudget
{
public:
    bool addShapes(qint64 n = 1);
    bool addVertices(qint64 n);
    bool addImageBytes(qint64 n);
    // Marks a limit found elsewhere (depth, image size); the first one stays.
    void exceed(ImportLimit which);
    bool exceeded() const { return m_exceeded != ImportLimit::None; }
    // A shape or point was left out for numbers past the range a bed can
    // hold, once converted; the import says so once, at its end.
    void noteOutOfRange() { m_outOfRange = true; }
    bool outOfRange() const { return m_outOfRange; }
    ImportLimit limit() const { return m_exceeded; }
    qint64 shapes() const { return m_shapes; }
    qint64 vertices() const { return m_vertices; }

private:
    qint64 m_shapes = 0;
    qint64 m_vertices = 0;
    qint64 m_imageBytes = 0;
    ImportLimit m_exceeded = ImportLimit::None;
    bool m_outOfRange = false;
};

// Hands over what an import built and clears the holder; when the budget
// was exceeded the shape is deleted instead, the limit reported and null
// returned. Shared so every importer stops alike.
template <class T>
T *takeWithinBudget(T *&built, const ImportBudget &budget, bool quiet = false)
{
    T *shape = built;
    built = nullptr;
    if (budget.exceeded()) {
        delete shape;
        reportImportLimit(budget.limit(), quiet);
        return nullptr;
    }
    if (budget.outOfRange())
        reportCoordinatesOutOfRange(quiet);
    return shape;
}

// True when no element of the XML bytes lies deeper than maxDepth (the root
// is depth 1). Streams without building anything; malformed XML counts as
// within the limit up to where it breaks, for the real parser to report.
// elements, when given, gets the number of elements read.
bool xmlNestingWithin(const char *data, qint64 size, int maxDepth = ImportLimits::MaxElementDepth,
                      qint64 *elements = nullptr);

// Levels of groups from root down (a shape that is no group is 1), walked
// without recursion.
int shapeTreeDepth(const Shape *root);

// Finite-number checks: an element whose numbers overflow or read as "inf" or
// "nan" is skipped instead of reaching a shape.
inline bool isFiniteNumber(double v)
{
    return std::isfinite(v);
}
bool isFinitePoint(const Point2 &p);
bool isFiniteMatrix(const Matrix2 &m);
// The shape's transform and, for paths, every vertex and control point;
// members of groups too.
bool shapeNumbersFinite(const Shape *shape);
// The bounds of every shape of the list, at every depth, are finite: finite
// numbers can still multiply past the float range through the transforms.
bool shapeTreeBoundsFinite(const MinList &list);
bool shapeTreeBoundsFinite(Shape *root);

// The last step of an import, once every scale and transform is in place:
// each shape of the result (the result itself when it is no group) whose
// bounds are not finite is left out, a group only when nothing finite is
// left in it, and the file is reported once (unless the budget noted a shape
// left out earlier, which the hand-over reported). Returns the result, or
// null (deleted) when nothing is left.
Shape *keepShapesInRange(Shape *result, const ImportBudget &budget, bool quiet = false);
template <class T>
T *keepInRange(T *result, const ImportBudget &budget, bool quiet = false)
{
    return static_cast<T *>(keepShapesInRange(result, budget, quiet));
}

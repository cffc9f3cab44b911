// The text outline containers: every range operation runs bottom up and
// unites the results by the one union rule.

#include "param/shape/textbasepaths.h"

namespace {

// Because op takes each item by mutable reference, it refreshes the item's own state before the
// range it returns is united. An empty container yields a default Rect2d.
template <class Items, class Op>
Rect2d uniteEach(Items &items, Op op)
{
    Rect2d r;
    for (auto &item : items)
        r.unite(op(item));
    return r;
}

template <class Line>
const Line &largestBy(const std::vector<Line> &lines, double Rect2d::*extent)
{
    // at(0) throws std::out_of_range for an empty vector, so the dereferences below are reached
    // with at least one line.
    const Line *best = &lines.at(0);
    double value = 0;
    // The strict comparison keeps the first of equal lines: widths 5, 9, 9 give the second line.
    // With value starting at 0, lines whose extents are all zero or negative leave best on the
    // first line.
    for (const auto &line : lines)
        if (line.range.*extent > value) {
            value = line.range.*extent;
            best = &line;
        }
    return *best;
}

} // namespace

Rect2d CharBasePath::updateRangeFromCharRange()
{
    return range;
}

Rect2d CharBasePath::updateRangeFromCharPath()
{
    return range = paths.bounds();
}

Rect2d CharBasePath::translate(double dx, double dy)
{
    for (auto &path : paths.paths)
        for (auto &p : path.points) {
            p.x += dx;
            p.y += dy;
        }
    // The shift goes straight into the matrix's translation entries, and the range moves by its
    // origin alone. Width and height can't change here, so the outline's bounds aren't computed
    // again.
    matrix[4] += dx;
    matrix[5] += dy;
    range.x += dx;
    range.y += dy;
    return range;
}

Rect2d CharBasePath::transform(const Matrix2d &m)
{
    matrix.postConcat(m);
    for (auto &path : paths.paths)
        for (auto &p : path.points)
            p = m.mapPoint(p);
    // The range comes from the mapped points, not from mapping the old rectangle, so a range that
    // was set separately from the outline is replaced.
    return range = paths.bounds();
}

Rect2d LineBasePaths::updateRangeFromCharPath()
{
    return range = uniteEach(chars, [](CharBasePath &c) { return c.updateRangeFromCharPath(); });
}

Rect2d LineBasePaths::updateRangeFromCharRange()
{
    // The outlines aren't consulted, so character ranges set by other means survive and decide the
    // line's range.
    return range = uniteEach(chars, [](CharBasePath &c) { return c.updateRangeFromCharRange(); });
}

Rect2d LineBasePaths::translate(double dx, double dy)
{
    // The line's range is rebuilt from the moved characters instead of being shifted itself; a
    // line range that didn't match its characters is lost.
    return range = uniteEach(chars, [&](CharBasePath &c) { return c.translate(dx, dy); });
}

Rect2d LineBasePaths::transform(const Matrix2d &m)
{
    return range = uniteEach(chars, [&](CharBasePath &c) { return c.transform(m); });
}

Paths2d LineBasePaths::merge() const
{
    Paths2d out;
    size_t n = 0;
    for (const auto &c : chars)
        n += c.paths.paths.size();
    // The paths are counted first so that the list allocates once, however many characters follow.
    out.paths.reserve(n);
    for (const auto &c : chars)
        out.paths.insert(out.paths.end(), c.paths.paths.begin(), c.paths.paths.end());
    return out;
}

uint64_t ContentBasePaths::totalCharCount() const
{
    uint64_t n = 0;
    for (const auto &line : lines)
        n += line.chars.size();
    return n;
}

Paths2d ContentBasePaths::merge() const
{
    Paths2d out;
    size_t n = 0;
    for (const auto &line : lines)
        for (const auto &c : line.chars)
            n += c.paths.paths.size();
    out.paths.reserve(n);
    for (const auto &line : lines)
        for (const auto &c : line.chars)
            out.paths.insert(out.paths.end(), c.paths.paths.begin(), c.paths.paths.end());
    return out;
}

Rect2d ContentBasePaths::updateRangeFromCharPath()
{
    // Each line stores its new range before returning it, so one call brings characters, lines and
    // block into agreement.
    return range = uniteEach(lines, [](LineBasePaths &l) { return l.updateRangeFromCharPath(); });
}

Rect2d ContentBasePaths::updateRangeFromCharRange()
{
    return range = uniteEach(lines, [](LineBasePaths &l) { return l.updateRangeFromCharRange(); });
}

Rect2d ContentBasePaths::translate(double dx, double dy)
{
    return range = uniteEach(lines, [&](LineBasePaths &l) { return l.translate(dx, dy); });
}

Rect2d ContentBasePaths::transform(const Matrix2d &m)
{
    return range = uniteEach(lines, [&](LineBasePaths &l) { return l.transform(m); });
}

const LineBasePaths &ContentBasePaths::widestLine() const
{
    return largestBy(lines, &Rect2d::width);
}

const LineBasePaths &ContentBasePaths::tallestLine() const
{
    return largestBy(lines, &Rect2d::height);
}

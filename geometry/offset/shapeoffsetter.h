#pragma once

// Offsetting of the closed contours of paths, built so far for text welding,
// which offsets by 0 to unite a text's glyphs into one outline.

#include <memory>

class PathShape;
class Shape;

// Offset 0 is the union of the contours (nonzero winding, so a glyph's holes
// stay holes and overlapping glyphs merge). Curves are flattened with the
// output tolerance; the result is made of line primitives.
class ShapeOffsetter
{
public:
    ShapeOffsetter();
    ~ShapeOffsetter(); // deletes the result still held
    ShapeOffsetter(const ShapeOffsetter &) = delete;
    ShapeOffsetter &operator=(const ShapeOffsetter &) = delete;

    void setOffset(float distance) { m_offset = distance; }
    // 2: mitred corners (the only style offset 0 uses).
    void setCornerStyle(int style) { m_cornerStyle = style; }
    // Not owned; read in its own coordinates (the transform is not applied).
    void addShape(PathShape *path) { m_source = path; }

    // The options are kept for the full offsetter's callers and not read by
    // the union. False when nothing closed was given or nothing came out.
    bool compute(bool firstOption, bool secondOption);

    // Null, one PathShape or a GroupShape of PathShapes; still owned here.
    Shape *result() const { return m_result.get(); }
    // Hands the result to the caller.
    Shape *takeResult() { return m_result.release(); }

private:
    float m_offset = 0.0f;
    int m_cornerStyle = 2;
    PathShape *m_source = nullptr;
    std::unique_ptr<Shape> m_result;
};

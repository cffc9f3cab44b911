#pragma once

// The group shape: an ordered list of child shapes standing in the design as
// one object, and the operations on that child list.

#include "model/shapes/shape.h"

#include <QList>

// Children live in the group's coordinate space, so moving the group moves
// them without rewriting them. The group owns its children: destroying it
// deletes those still in the list; removeChild hands a child back.
class GroupShape : public Shape
{
public:
    GroupShape();
    ~GroupShape() override;

    ShapeType type() const override { return ShapeType::Group; }
    PathShape *toPath() override { return nullptr; }

    // Handles and outline points near a world point (model/shape_hittest.cpp).
    void hitTest(const Point2 &point, float tolerance, QList<HitRecord> &hits, int flags) override;
    bool isClosed() override;
    GroupShape *clone(ShapeCloneObserver *observer = nullptr) const override;
    void updateBounds() override;
    void addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                           bool ignoreOutputSwitch, bool ignoreFrameSwitch) override;
    bool intersectsRect(const Rect2 &rect, bool includeHidden) override;
    bool isNearOutline(const Point2 &point, float tolerance, Shape **hit,
                       bool includeHidden) override;
    bool isLayerHidden() const override;
    bool isLayerOutput() const override;
    void parentTransformChanged() override;
    void markChanged() override;
    void clearChanged() override;
    bool isFillable() override;

    // With update the group is invalidated afterwards.
    void addChild(Shape *child, bool update);
    // Directly after `after`, or first when after is null.
    void insertChild(Shape *child, Shape *after, bool update);
    // Unlinks without deleting and invalidates the child; with update the
    // group too. A shape that is not a child is left alone.
    void removeChild(Shape *child, bool update);

    // Every non-group descendant, depth first, children in list order.
    QList<Shape *> leafShapes() const;
    // Children, plus the total of every child group.
    int totalChildCount() const;
    bool containsDescendant(const Shape *shape) const;
    // Greedy nearest-centre order, starting at the corner of the group's
    // bounds the direction signs pick. Nothing is invalidated.
    void orderChildrenByProximity(float directionX, float directionY);

    Shape *firstChild() const { return static_cast<Shape *>(children.head); }
    static Shape *nextSibling(const Shape *child) { return static_cast<Shape *>(child->next); }
    int childCount() const { return children.count; }

    MinList children; // owns its items

private:
    void changedWalk(CutSetting *outerLayer, bool mark);
};

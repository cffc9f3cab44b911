/*
 * Checks the order in which ShapeIterator visits linked shapes, with and without entering groups.
 * The test links shapes into a list, walks it from a chosen start and compares the visited names
 * as one string.
 */
#include "model/shapes/shapeiterator.h"

#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "shapetestsupport.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

using ShapeIteratorTest = ShapeTest;

// Collects names until current() returns null, so a null start gives an empty list. The descend
// flag is passed to every step.
QStringList walk(Shape *first, bool descend, const QHash<Shape *, QString> &names)
{
    QStringList seen;
    ShapeIterator it(first);
    while (Shape *s = it.current()) {
        seen << names.value(s);
        it.next(descend);
    }
    return seen;
}

} // namespace

TEST_F(ShapeIteratorTest, VisitsGroupsBeforeMembersAndSiblingsAfter)
{
    // [A, G(B, H(C), D), E, F()] where F is an empty group.
    MinList top;
    QHash<Shape *, QString> names;
    auto make = [&names](Shape *s, const char *n) {
        names.insert(s, QString::fromLatin1(n));
        return s;
    };
    Shape *a = make(new RectShape, "A");
    auto *g = static_cast<GroupShape *>(make(new GroupShape, "G"));
    g->addChild(make(new RectShape, "B"), false);
    auto *h = static_cast<GroupShape *>(make(new GroupShape, "H"));
    h->addChild(make(new RectShape, "C"), false);
    g->addChild(h, false);
    g->addChild(make(new RectShape, "D"), false);
    Shape *e = make(new RectShape, "E");
    Shape *f = make(new GroupShape, "F");
    // Follows the empty group F, so the walk must carry on past a group with no members.
    Shape *last = make(new RectShape, "I");
    // The tail is read again for each call, so every shape is appended after the last one.
    top.insertAfter(top.tail, a);
    top.insertAfter(top.tail, g);
    top.insertAfter(top.tail, e);
    top.insertAfter(top.tail, f);
    top.insertAfter(top.tail, last);

    EXPECT_EQ(walk(a, true, names).join(QString()), QStringLiteral("AGBHCDEFI"));
    EXPECT_EQ(walk(a, false, names).join(QString()), QStringLiteral("AGEFI"));
    // A walk started on a member stays within that group: it enters H and comes back out, but ends
    // after D without climbing to E.
    EXPECT_EQ(walk(g->firstChild(), true, names).join(QString()), QStringLiteral("BHCD"));
    EXPECT_TRUE(walk(nullptr, true, names).isEmpty());

    ShapeIterator end(last);
    // Stepping past the last shape returns false and leaves current() null.
    EXPECT_FALSE(end.next(true));
    EXPECT_EQ(end.current(), nullptr);
}

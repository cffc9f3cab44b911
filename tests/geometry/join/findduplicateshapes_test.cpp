#include "geometry/join/duplicatefinder.h"

#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"
#include "tests/support/fakeprogressdialogs.h"

#include <vector>

using FindDuplicateShapes = ShapeTest;

// 0.025 mm: a copy 0.02 away is a duplicate, one 0.03 away is not.
TEST_F(FindDuplicateShapes, FixedToleranceAndAnIndependentList)
{
    FakeProgressDialogs fake;
    std::vector<PathPtr> shapes;
    shapes.push_back(squarePath(0, 0, 10));
    shapes.push_back(squarePath(0.02f, 0, 10));
    shapes.push_back(squarePath(0, 0.03f, 10));
    DuplicateFinder finder;
    for (const PathPtr &p : shapes)
        finder.inputShapes.append(p.get());
    QList<Shape *> found = findDuplicateShapes(finder);
    // One of the close pair copies the other; the one 0.03 away is no copy.
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found.first() == shapes[0].get() || found.first() == shapes[1].get());
    found.clear(); // a copy: the finder keeps its own list
    EXPECT_EQ(finder.duplicates.size(), 1);
}

/*
 * Runs classifyArraySelection over a table of selections and compares the flags, array, returned
 * list and member list with the expected row. Each row gets a fresh rig of five shapes and two
 * arrays, and its indices are turned into shape pointers there. Order counts in both lists.
 */
#include "ui/commands/arrayselection.h"

#include "commandsrig.h"

#include <gtest/gtest.h>

namespace {

struct ClassifyCase
{
    const char *name;
    // Indices into the rig's shapes: 0 and 1 members of array A, 2 a member
    // of array B, 3 and 4 free.
    std::vector<int> selected;
    bool inArray, mixed, onlyMembers;
    int array; // -1 none, 0 A
    // Both lists keep the order of selection: {3, 0, 4} gives returned {3, 4} and members {0},
    // while {1, 0} from one array fills both with {1, 0}. Members of two arrays leave both empty.
    std::vector<int> returned;
    std::vector<int> members;
};

} // namespace

TEST(ArraySelection, ClassifiesEachKindOfSelection)
{
    const ClassifyCase cases[] = {
        {"nothing", {}, false, false, false, -1, {}, {}},
        {"free shapes only", {3, 4}, false, false, false, -1, {}, {}},
        {"members of one array", {1, 0}, true, false, true, 0, {1, 0}, {1, 0}},
        {"members and free shapes", {3, 0, 4}, true, true, false, 0, {3, 4}, {0}},
        {"members of two arrays", {0, 2}, false, false, false, -1, {}, {}},
        {"two arrays behind free shapes", {3, 0, 2}, false, false, false, -1, {}, {}},
    };
    for (const ClassifyCase &c : cases) {
        CommandsRig rig;
        QList<Shape *> shapes;
        for (int i = 0; i < 5; ++i)
            shapes.append(rig.square(20.0f * i, 0.0f));
        // Only this array's pointer is kept, since no row expects the second one to be reported.
        ArrayShape *a = rig.arrayOver({shapes[0], shapes[1]});
        rig.arrayOver({shapes[2]});
        QList<Shape *> selection;
        for (int i : c.selected)
            selection.append(shapes[i]);
        const auto listOf = [&](const std::vector<int> &indices) {
            QList<Shape *> out;
            for (int i : indices)
                out.append(shapes[i]);
            return out;
        };

        ArraySelectionInfo info;
        info.inArray = info.mixed = info.onlyMembers = true; // every flag is set anew
        // Starts with a stale entry, so a call that appended without clearing would fail even on
        // the empty selection.
        QList<Shape *> members{shapes[4]};
        const QList<Shape *> returned = classifyArraySelection(selection, info, &members);
        EXPECT_EQ(info.inArray, c.inArray) << c.name;
        EXPECT_EQ(info.mixed, c.mixed) << c.name;
        EXPECT_EQ(info.onlyMembers, c.onlyMembers) << c.name;
        EXPECT_EQ(info.array, c.array == 0 ? a : nullptr) << c.name;
        EXPECT_EQ(returned, listOf(c.returned)) << c.name;
        EXPECT_EQ(members, listOf(c.members)) << c.name;
    }
}

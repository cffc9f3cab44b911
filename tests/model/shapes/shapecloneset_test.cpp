/*
 * Checks that ShapeCloneSet copies a list of shapes, records which clone belongs to which source,
 * and can delete its clones again. The top-level clones keep the input order in clones, while
 * allClones also holds group members and sourceIndex maps a source to its position there. Both
 * tests make a local document current while they run and put the previous one back at the end.
 */
#include "model/shapes/shapecloneset.h"

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ShapeCloneSetTest = ShapeTest;

} // namespace

TEST_F(ShapeCloneSetTest, ClonesInOrderAndIndexesMembersBeforeTheirGroup)
{
    ProjectDocument doc;
    doc.setListSharing(true);
    ProjectDocument *const previous = appState().document;
    appState().document = &doc;

    // Created after doc became current, because the path's lists take their pools from it, as the
    // pool checks below show.
    std::unique_ptr<PathShape> loose(makePath({{0, 0}, {2, 0}}, {line(0, 1)}));
    auto rect = std::make_unique<RectShape>();
    auto group = std::make_unique<GroupShape>();
    PathShape *path = makePath({{0, 0}, {1, 0}}, {line(0, 1)});
    auto *inner = new RectShape;
    group->addChild(path, false);
    group->addChild(inner, false);

    RecordingCloneObserver observer;
    ShapeCloneSet set;
    set.cloneObserver = &observer;
    // The second pass reuses the same set. Unchanged sizes of 3 and 5 show that cloneShapes starts
    // afresh instead of appending.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        set.cloneShapes({rect.get(), group.get(), loose.get()}, 3);
        ASSERT_EQ(set.clones.size(), 3);
        EXPECT_EQ(set.clones[0]->type(), ShapeType::Rect);
        EXPECT_EQ(set.clones[1]->type(), ShapeType::Group);
        // The order is rect, path, inner, group, loose: the members come before their group, which
        // puts the group at index 3.
        ASSERT_EQ(set.allClones.size(), 5);
        EXPECT_EQ(set.allClones[3], set.clones[1]);
        const QList<const Shape *> sources{rect.get(), group.get(), inner};
        for (const Shape *s : sources) {
            ASSERT_TRUE(set.sourceIndex.contains(s));
            const Shape *c = set.allClones[set.sourceIndex.value(s)];
            EXPECT_NE(c, s);
            EXPECT_EQ(c->type(), s->type());
        }
        EXPECT_EQ(set.clones[2]->type(), ShapeType::Path);
        EXPECT_EQ(static_cast<PathShape *>(set.clones[2])->prims.pool, &doc.primPool);
        EXPECT_EQ(loose->verts.pool, &doc.vertPool);
        EXPECT_TRUE(set.linkedClones.isEmpty());
        set.relinkClones();
        // Only the top-level clones are deleted here, since allClones also lists the group's
        // members. The pointers left in the set dangle until the next cloneShapes call.
        qDeleteAll(set.clones);
    }
    // Every clone, group members included, was reported with its source.
    EXPECT_EQ(observer.copies.size(), 2 * 5);
    EXPECT_EQ(observer.sources.count(inner), 2);

    // Released while doc is still current and alive, since the loose path's vertices use its pool.
    group.reset();
    loose.reset();
    appState().document = previous;
}

TEST_F(ShapeCloneSetTest, DeleteClonesTakesThemOutOfTheDocumentWhenAsked)
{
    ProjectDocument doc;
    ProjectDocument *const previous = appState().document;
    appState().document = &doc;
    std::unique_ptr<PathShape> source(makePath({{0, 0}, {1, 0}}, {line(0, 1)}));
    for (bool remove : {true, false}) {
        SCOPED_TRACE(remove);
        ShapeCloneSet set;
        set.document = &doc;
        set.cloneShape(source.get(), 0);
        ASSERT_EQ(set.clones.size(), 1);
        // The clone joins the document only when deleteClones is asked to take it out, so the
        // shape count must end at 0 either way.
        if (remove)
            doc.addShape(set.clones.first(), false);
        set.deleteClones(remove);
        EXPECT_TRUE(set.clones.isEmpty());
        EXPECT_EQ(doc.shapeCount(), 0);
    }
    appState().document = previous;
}

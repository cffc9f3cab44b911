/*
 * Checks the lifetime of the undo manager and the two copied cuts that an AppState points to. An
 * AppStateObjects creates them for the record it is given; when it is destroyed, it deletes them
 * and sets the pointers back to null. The program's own record has to be filled before the test
 * starts.
 */
#include "app/program/appstate_build.h"

#include "app/core/appstate.h"
#include "model/layers/cutsetting.h"
#include "model/undo/undomanager.h"

#include <gtest/gtest.h>

namespace {
struct CountedCommand : UndoNode
{
    explicit CountedCommand(int *deleted) : deleted(deleted) {}
    // Counts deletions through a pointer, so the counter has to outlive the command.
    ~CountedCommand() override { ++*deleted; }
    QString name() const override { return QStringLiteral("Move"); }
    void undo() override {}
    void redo() override {}
    int *deleted;
};
} // namespace

TEST(AppStateObjects, TheProgramRecordHasItsObjectsFromTheStart)
{
    const AppState &state = appState();
    ASSERT_NE(state.undoManager, nullptr);
    ASSERT_NE(state.copiedVectorCut, nullptr);
    ASSERT_NE(state.copiedImageCut, nullptr);
    EXPECT_NE(state.copiedVectorCut, state.copiedImageCut);
    installAppStateObjects(); // again: the same objects, nothing rebuilt
    EXPECT_EQ(appState().undoManager, state.undoManager);
}

TEST(AppStateObjects, HandedInFreshAndTakenBackWithTheirCommands)
{
    AppState s;
    int deleted = 0;
    {
        AppStateObjects objects(s);
        ASSERT_NE(s.undoManager, nullptr);
        EXPECT_EQ(s.undoManager->undoList.count, 0);
        EXPECT_EQ(s.undoManager->limit, 0);
        // The manager takes ownership of the pushed commands; the test does not delete them
        // itself.
        s.undoManager->push(new CountedCommand(&deleted));
        s.undoManager->push(new CountedCommand(&deleted));
        EXPECT_EQ(s.undoManager->undoList.count, 2);
        EXPECT_EQ(static_cast<UndoNode *>(s.undoManager->undoList.head)->name(), QStringLiteral("Move"));
    }
    // Leaving the block destroyed the objects and, with the manager, both commands.
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(s.undoManager, nullptr);
    EXPECT_EQ(s.copiedVectorCut, nullptr);
    EXPECT_EQ(s.copiedImageCut, nullptr);
}

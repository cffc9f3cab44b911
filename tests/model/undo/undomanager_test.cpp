/*
 * Drives an UndoManager through its public calls and compares three records: the journal that the
 * test commands write to, the event types caught by a fake main window, and the names on the undo
 * and redo lists. Commands go from push() to the head of the undo list, from there to the redo
 * list and back, and may be folded into groups or merged on the way. Later tests add pending
 * owners, which must record their standing work before another step, and shape holders, which are
 * told after a step. Most checks read and empty the journal or the events, so the order of takes
 * matters.
 */
#include "model/undo/undomanager.h"

#include "app/core/appstate.h"

#include "undotestkit.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Expected after a push, and also after closing a group with content and after combineLastTwo().
// The comparison includes the order.
const QList<int> kPushEvents{1001, 1007};
// Redo is checked against this same list, so both directions must send the same two events.
const QList<int> kUndoEvents{1001, 1008};

class UndoManagerTest : public ::testing::Test
{
protected:
    // Returns a bare pointer because the manager takes ownership on push() and appendToLast(); the
    // journal's "delete" lines come from the manager deleting these commands. With the default id
    // a command does not merge with its neighbour.
    DummyCommand *cmd(const char *name, int id = UndoMerge_None)
    {
        return new DummyCommand(journal, QString::fromLatin1(name), id);
    }
    // Reads and empties in one step, so a check sees just what was sent since the last call. Tests
    // also call it with the result ignored, to discard the events of their preparation.
    QList<int> takeEvents()
    {
        QList<int> t = events.types();
        events.seen.clear();
        return t;
    }
    // The head is the newest entry. The list must not be empty when the result is dereferenced,
    // which is why tests assert the count first where a failure would leave nothing there.
    const UndoNode *undoHead() const { return static_cast<const UndoNode *>(undo.undoList.head); }

    // Declared first so it outlives the manager: deletions are logged into it.
    UndoJournal journal;
    // Members are destroyed in reverse order, so this receiver, too, exists for the whole life of
    // the manager below it.
    FakeMainWindow events;
    UndoManager undo;
};

TEST_F(UndoManagerTest, PushUndoRedoMoveEntriesAndSendTheirEvents)
{
    // A null command is ignored: it makes no entry and sends no event.
    undo.push(nullptr);
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(undo.undoName().isEmpty());

    undo.push(cmd("A"));
    EXPECT_EQ(takeEvents(), kPushEvents);
    undo.push(cmd("B"));
    takeEvents();
    EXPECT_EQ(undo.undoName(), "B");

    undo.undo();
    EXPECT_EQ(takeEvents(), kUndoEvents);
    EXPECT_EQ(undo.undoName(), "A");
    EXPECT_EQ(undo.redoName(), "B");
    undo.undo();
    // The head of the redo list is the next entry to redo. A was undone after B, so A stands
    // first.
    EXPECT_EQ(entryNames(undo.redoList), QStringList({"A", "B"}));
    EXPECT_FALSE(undo.canUndo());
    takeEvents();

    // Nothing left to undo: no event, nothing moves.
    undo.undo();
    EXPECT_TRUE(takeEvents().isEmpty());

    undo.redo();
    EXPECT_EQ(takeEvents(), kUndoEvents);
    // One entry, B, is left for these two calls. The second finds the redo list empty and sends
    // nothing, so together they yield a single pair of events.
    undo.redo();
    undo.redo();
    EXPECT_EQ(takeEvents(), kUndoEvents);
    EXPECT_EQ(journal.take(), QStringList({"undo B", "undo A", "redo A", "redo B"}));
    EXPECT_EQ(entryNames(undo.undoList), QStringList({"B", "A"}));
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoManagerTest, EveryPushDropsTheRedoList)
{
    int shape = 0;
    struct Case
    {
        const char *what;
        bool inGroup;
        bool merging;
    };
    const Case cases[] = {{"plain", false, false}, {"into a group", true, false}, {"merging", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        undo.clear();
        // The third argument is added to the int and the fourth is the timestamp. After the two
        // undos this move is the newest entry again, so in the merging case the move at time 100
        // folds into it and one entry remains; the other cases end with two.
        undo.push(new FakeMove(journal, &shape, 1, 0));
        undo.push(cmd("R1"));
        undo.push(cmd("R2"));
        undo.undo();
        undo.undo();
        ASSERT_EQ(undo.redoList.count, 2);
        journal.take();
        if (c.inGroup)
            undo.beginGroup();
        if (c.merging)
            undo.push(new FakeMove(journal, &shape, 1, 100));
        else
            undo.push(cmd("N"));
        // Checked before the group is closed: a push into an open group must drop the redo list at
        // once, not when the group is recorded.
        EXPECT_EQ(undo.redoList.count, 0);
        // Deletion starts at the head, and R1 was undone last. Just the first two lines are
        // compared, so what a merge logs after them does not matter.
        EXPECT_EQ(journal.log.mid(0, 2), QStringList({"delete R1", "delete R2"})) << journal.log.join(", ").toStdString();
        if (c.inGroup)
            undo.endGroup();
        EXPECT_EQ(undo.undoList.count, c.merging ? 1 : 2);
    }
}

TEST_F(UndoManagerTest, UnnamedGroupTakesItsNewestChildsName)
{
    undo.beginGroup();
    undo.push(cmd("First"));
    undo.push(cmd("Second"));
    EXPECT_FALSE(undo.canUndo()); // still open
    undo.endGroup();
    ASSERT_EQ(undo.undoList.count, 1);
    EXPECT_EQ(undo.undoName(), "Second");
    EXPECT_EQ(undoHead()->mergeId(), UndoMerge_Group);
    // Children are kept newest first, like the entries of the history.
    EXPECT_EQ(childNames(undoHead()), QStringList({"Second", "First"}));
    journal.take();

    // Undo runs the children from newest to oldest and redo from oldest to newest, so a child
    // meets the state it was made in.
    undo.undo();
    undo.redo();
    EXPECT_EQ(journal.take(), QStringList({"undo Second", "undo First", "redo First", "redo Second"}));
}

TEST_F(UndoManagerTest, OneChildGroupIsRecordedAsTheChildAndMayMerge)
{
    int shape = 0;
    undo.push(new FakeMove(journal, &shape, 5, 1000));
    undo.beginGroup();
    undo.push(new FakeMove(journal, &shape, 7, 1200));
    takeEvents();
    // With a single child no group is recorded: the child itself goes to the history and through
    // the merge check. It comes 200 ms after the first move on the same shape, so 5 and 7 become
    // one entry worth 12, which one undo takes back to 0.
    undo.endGroup();
    // The push events are sent although the merge leaves the number of entries at one.
    EXPECT_EQ(takeEvents(), kPushEvents);
    ASSERT_EQ(undo.undoList.count, 1);
    EXPECT_EQ(undoHead()->mergeId(), UndoMerge_MoveShapes);
    EXPECT_EQ(shape, 12);
    undo.undo();
    EXPECT_EQ(shape, 0);
}

TEST_F(UndoManagerTest, EmptyGroupLeavesNoTrace)
{
    undo.push(cmd("A"));
    takeEvents();
    undo.beginGroup();
    undo.endGroup();
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_EQ(entryNames(undo.undoList), QStringList({"A"}));
    EXPECT_EQ(undo.openGroups.count, 0);

    // An unmatched close changes nothing either.
    undo.endGroup();
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_EQ(undo.undoList.count, 1);
}

TEST_F(UndoManagerTest, NestedGroupsAreNamedByTheOutermost)
{
    undo.beginGroup();
    undo.push(cmd("X"));
    undo.beginGroup();
    undo.push(cmd("Y"));
    undo.push(cmd("Z"));
    // Called while the inner group is the innermost open one, yet the name goes to the outermost.
    // The inner group falls back on its newest child's name, Z.
    undo.setGroupName("N");
    // The inner group has two children, so it stays a group and becomes one child of the outer
    // one, next to X.
    undo.endGroup();
    undo.endGroup();

    ASSERT_EQ(undo.undoList.count, 1);
    EXPECT_EQ(undo.undoName(), "N");
    EXPECT_EQ(childNames(undoHead()), QStringList({"Z", "X"}));
    const auto *inner = static_cast<const UndoNode *>(static_cast<const UndoGroup *>(undoHead())->children.head);
    EXPECT_EQ(childNames(inner), QStringList({"Z", "Y"}));
    journal.take();
    undo.undo();
    // Undoing the outer group goes down into the inner one: Z and Y are taken back before X, the
    // reverse of the order in which they were pushed.
    EXPECT_EQ(journal.take(), QStringList({"undo Z", "undo Y", "undo X"}));

    undo.setGroupName("ignored"); // no group open
    EXPECT_EQ(undo.redoName(), "N");
}

TEST_F(UndoManagerTest, AppendToLastFoldsSilentlyIntoTheNewestEntry)
{
    undo.push(cmd("Old"));
    undo.push(cmd("P"));
    undo.undo();
    undo.redo();
    undo.push(cmd("R"));
    undo.undo(); // R waits on the redo list
    takeEvents();

    // Unlike push(), this sends no event and leaves the redo list alone, so R can still be redone
    // afterwards.
    undo.appendToLast(cmd("C"));
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_EQ(entryNames(undo.redoList), QStringList({"R"}));
    ASSERT_EQ(undo.undoList.count, 2);
    // The group formed here is named after the entry that was already there, P, not after its
    // newest child as an unnamed group from beginGroup() is.
    EXPECT_EQ(undo.undoName(), "P");
    EXPECT_EQ(childNames(undoHead()), QStringList({"C", "P"}));

    // Now the newest entry is a group: the next command joins it.
    undo.appendToLast(cmd("D"));
    EXPECT_EQ(undo.undoList.count, 2);
    EXPECT_EQ(childNames(undoHead()), QStringList({"D", "C", "P"}));
    // Null is ignored here as well and does not wrap or change the newest entry.
    undo.appendToLast(nullptr);
    EXPECT_EQ(childNames(undoHead()), QStringList({"D", "C", "P"}));
    EXPECT_EQ(undo.redoList.count, 1);
    journal.take();

    undo.undo();
    EXPECT_EQ(journal.take(), QStringList({"undo D", "undo C", "undo P"}));
}

TEST_F(UndoManagerTest, AppendToLastActsAsPushInAGroupOrOnAnEmptyHistory)
{
    // With no entry to fold into, the command is pushed normally, push events included.
    undo.appendToLast(cmd("A"));
    EXPECT_EQ(takeEvents(), kPushEvents);
    EXPECT_EQ(undo.undoList.count, 1);
    EXPECT_EQ(undoHead()->mergeId(), UndoMerge_None);

    undo.beginGroup();
    // While a group is open the command joins that group. A, the newest recorded entry, is not
    // touched.
    undo.appendToLast(cmd("B"));
    undo.appendToLast(cmd("C"));
    undo.endGroup();
    EXPECT_EQ(entryNames(undo.undoList), QStringList({"C", "A"}));
    EXPECT_EQ(childNames(undoHead()), QStringList({"C", "B"}));
}

TEST_F(UndoManagerTest, CombineLastTwoKeepsNewestFirst)
{
    // Does nothing on an empty history; with one entry it must also leave everything as it is and
    // send no event.
    undo.combineLastTwo();
    undo.push(cmd("P"));
    takeEvents();
    undo.combineLastTwo(); // only one entry
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_EQ(undo.undoList.count, 1);

    undo.push(cmd("Q"));
    takeEvents();
    undo.combineLastTwo();
    // Unlike appendToLast(), combining two recorded entries does send the push events.
    EXPECT_EQ(takeEvents(), kPushEvents);
    ASSERT_EQ(undo.undoList.count, 1);
    EXPECT_EQ(undo.undoName(), "P");
    EXPECT_EQ(childNames(undoHead()), QStringList({"Q", "P"}));

    // Older entry a group: the newer becomes its newest child, name kept.
    undo.push(cmd("S"));
    undo.combineLastTwo();
    EXPECT_EQ(undo.undoName(), "P");
    EXPECT_EQ(childNames(undoHead()), QStringList({"S", "Q", "P"}));

    // Newer entry a group: the older becomes its oldest child, name kept.
    undo.clear();
    undo.push(cmd("O"));
    undo.beginGroup();
    undo.push(cmd("G1"));
    undo.push(cmd("G2"));
    undo.setGroupName("G");
    undo.endGroup();
    undo.combineLastTwo();
    ASSERT_EQ(undo.undoList.count, 1);
    EXPECT_EQ(undo.undoName(), "G");
    EXPECT_EQ(childNames(undoHead()), QStringList({"G2", "G1", "O"}));
    journal.take();
    // O was recorded before the group, so it has to be undone last and redone first. Its place as
    // the oldest child gives exactly that.
    undo.undo();
    undo.redo();
    EXPECT_EQ(journal.take(), QStringList({"undo G2", "undo G1", "undo O", "redo O", "redo G1", "redo G2"}));
}

TEST_F(UndoManagerTest, DropByIdLoopClearsTheToolsEntriesAtBothEnds)
{
    undo.push(cmd("keep"));
    undo.push(cmd("R1", UndoMerge_DeformPoints));
    undo.push(cmd("R2", UndoMerge_DeformPoints));
    undo.undo();
    undo.undo();
    undo.push(cmd("warp", UndoMerge_WarpPoints)); // drops R1, R2
    undo.push(cmd("D1", UndoMerge_DeformPoints));
    undo.push(cmd("D2", UndoMerge_DeformPoints));
    undo.push(cmd("D3", UndoMerge_DeformPoints));
    // Leaves D2, D1, warp, keep on the undo list and D3 on the redo list, so both lists have a
    // matching entry at the head.
    undo.undo();
    journal.take();
    takeEvents();

    int drops = 0;
    // A call drops one entry and returns true. D2 and D1 go first, then warp blocks the undo end
    // and D3 goes from the redo end; the fourth call finds no match and returns false. The bound
    // of 10 ends the loop should the result stay true.
    while (undo.dropById(UndoMerge_DeformPoints) && drops < 10)
        ++drops;
    EXPECT_EQ(drops, 3);
    EXPECT_TRUE(takeEvents().isEmpty());
    // Deleted, never reversed.
    EXPECT_EQ(journal.take(), QStringList({"delete D2", "delete D1", "delete D3"}));
    EXPECT_EQ(entryNames(undo.undoList), QStringList({"warp", "keep"}));
    EXPECT_FALSE(undo.canRedo());
    // An id that no head carries drops nothing and returns false.
    EXPECT_FALSE(undo.dropById(UndoMerge_WarpPoints + 100));
    EXPECT_EQ(undo.undoList.count, 2);
}

TEST_F(UndoManagerTest, MergesOnlyWithinTheWindowAndBetweenNonZeroIds)
{
    struct Case
    {
        const char *what;
        qint32 first;
        qint32 second;
        bool sameShape;
        int entries;
    };
    // The window includes its limit: 300 ms merges, 301 does not. In the last case the clock wraps
    // from the largest to the smallest value, and the true gap is 50 + 1 + 50 = 101 ms, so the two
    // must merge although the second timestamp is the smaller number.
    const Case cases[] = {
        {"200 ms apart", 1000, 1200, true, 1},
        {"exactly 300 ms", 1000, 1300, true, 1},
        {"301 ms apart", 1000, 1301, true, 2},
        {"another shape", 1000, 1100, false, 2},
        {"32-bit wrap", INT32_MAX - 50, INT32_MIN + 50, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        undo.clear();
        int a = 0, b = 0;
        undo.push(new FakeMove(journal, &a, 3, c.first));
        undo.push(new FakeMove(journal, c.sameShape ? &a : &b, 4, c.second));
        EXPECT_EQ(undo.undoList.count, c.entries);
        undo.undo();
        // One undo takes back a merged entry whole, 3 and 4 together, so a returns to 0. Without a
        // merge it takes back just the second move and the first one's 3 stays.
        EXPECT_EQ(a, c.entries == 1 ? 0 : 3);
        EXPECT_EQ(b, 0);
    }

    // A merging command never merges into a group or a command without an id.
    undo.clear();
    int a = 0;
    undo.push(new FakeMove(journal, &a, 1, 0));
    undo.push(cmd("plain"));
    undo.push(new FakeMove(journal, &a, 1, 0));
    undo.appendToLast(cmd("into group"));
    undo.push(new FakeMove(journal, &a, 1, 0));
    // The four entries are the first move, "plain", the group made from the second move and "into
    // group", and the last move. Timestamps and shape would have allowed a merge, so the kind of
    // neighbour alone prevents it.
    EXPECT_EQ(undo.undoList.count, 4);
}

TEST_F(UndoManagerTest, CancellingPairUndoesBothAndLeavesNeither)
{
    undo.push(cmd("keep"));
    undo.push(cmd("prev", UndoMerge_TextBend));
    journal.take();
    takeEvents();
    // The entry before it has the same non-zero id, so the two meet in the merge check. The new
    // command is undone first and the older one after it, the reverse of how they were made, and
    // then both are deleted.
    undo.push(new CancellingCommand(journal, "cancel", UndoMerge_TextBend));
    EXPECT_EQ(journal.take(), QStringList({"undo cancel", "undo prev", "delete prev", "delete cancel"}));
    // The history became shorter, but the push still reports itself with its usual events.
    EXPECT_EQ(takeEvents(), kPushEvents);
    EXPECT_EQ(entryNames(undo.undoList), QStringList({"keep"}));

    // Against an entry without an id it is pushed like any other.
    undo.push(new CancellingCommand(journal, "cancel", UndoMerge_TextBend));
    EXPECT_EQ(undo.undoList.count, 2);
}

TEST_F(UndoManagerTest, PositiveLimitTrimsTheOldestEntry)
{
    // The limit takes effect on a push and trims from the oldest end: with room for two, pushing C
    // deletes A.
    undo.limit = 2;
    undo.push(cmd("A"));
    undo.push(cmd("B"));
    journal.take();
    undo.push(cmd("C"));
    EXPECT_EQ(journal.take(), QStringList({"delete A"}));
    EXPECT_EQ(entryNames(undo.undoList), QStringList({"C", "B"}));

    // Zero means no limit, so C and B plus the 20 new commands give 22 entries.
    undo.limit = 0;
    for (int i = 0; i < 20; ++i)
        undo.push(cmd("more"));
    EXPECT_EQ(undo.undoList.count, 22);
}

TEST_F(UndoManagerTest, ClearDeletesHistoryButKeepsOpenGroups)
{
    undo.push(cmd("A"));
    undo.push(cmd("B"));
    undo.push(cmd("C"));
    undo.undo();
    undo.beginGroup();
    undo.push(cmd("open")); // drops C
    journal.take();
    undo.push(cmd("X"));
    undo.undo(); // undoes B; the group stays open
    undo.redo();
    undo.undo();
    // At this point A is on the undo list, B on the redo list, and "open" and X are in the group
    // that is still open.
    takeEvents();
    journal.take();

    undo.clearRedo();
    EXPECT_EQ(journal.take(), QStringList({"delete B"}));
    undo.clear();
    EXPECT_EQ(journal.take(), QStringList({"delete A"}));
    // The Undo and Redo actions refresh each time; an empty history has
    // nothing to tell.
    EXPECT_EQ(takeEvents(), (QList<int>{1007, 1007}));
    undo.clear();
    undo.clearRedo();
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_EQ(undo.openGroups.count, 1);
    // The group outlived clear() with its children, so closing it records them as the sole entry
    // of the emptied history.
    undo.endGroup();
    EXPECT_EQ(entryNames(undo.undoList), QStringList({"X"}));
    EXPECT_EQ(childNames(undoHead()), QStringList({"X", "open"}));
}

TEST_F(UndoManagerTest, DestructionDeletesOpenGroupsThenRedoThenUndo)
{
    // Declared outside the block so that it still exists when the manager is destroyed at the
    // closing brace and logs its deletions.
    UndoJournal log;
    {
        UndoManager m;
        m.push(new DummyCommand(log, "U1"));
        m.push(new DummyCommand(log, "U2"));
        m.beginGroup();
        m.push(new DummyCommand(log, "G1"));
        m.push(new DummyCommand(log, "G2"));
        m.beginGroup();
        m.push(new DummyCommand(log, "inner"));
        m.undo(); // U2 goes to the redo list while the groups are open
        ASSERT_EQ(m.openGroups.count, 2);
        log.take();
    }
    // The innermost open group goes first, then the outer one from its newest child, then U2 from
    // the redo list and U1 from the undo list.
    EXPECT_EQ(log.take(), QStringList({"delete inner", "delete G2", "delete G1", "delete U2", "delete U1"}));
}

TEST_F(UndoManagerTest, ToolHooksGateTheUndoAndRedoCommands)
{
    FakeTool deform(undo, UndoMerge_DeformPoints);
    events.activeTool = &deform;
    undo.push(cmd("other"));
    undo.push(cmd("D", UndoMerge_DeformPoints));

    triggerUndo(undo, &deform);
    EXPECT_EQ(undo.redoName(), "D");
    EXPECT_EQ(deform.cancelled, 1);
    // A tool with an id lets through just the entries that carry it. D does, "other" does not, so
    // this request leaves the history as it was.
    triggerUndo(undo, &deform); // "other" is not the tool's
    EXPECT_EQ(undo.undoName(), "other");
    triggerRedo(undo, &deform);
    EXPECT_EQ(undo.undoName(), "D");

    // This tool has no id of its own, so its two switches are what stops the requests below: first
    // it handles the request itself, then it forbids changes. In both cases D stays the newest
    // entry.
    FakeTool busy(undo);
    busy.handlesRequests = true;
    triggerUndo(undo, &busy);
    EXPECT_EQ(undo.undoName(), "D");
    busy.handlesRequests = false;
    busy.allowChanges = false;
    triggerUndo(undo, &busy);
    EXPECT_EQ(undo.undoName(), "D");
    // Without a tool nothing holds the request back and D is undone.
    triggerUndo(undo, nullptr);
    EXPECT_EQ(undo.undoName(), "other");
    EXPECT_EQ(deform.cancelled, 3);
}

// Shapes standing without a step, as a tool or a window holds them: the
// owner records its own step (logged "standing") and leaves the list.
class FakeOwner : public PendingShapeOwner
{
public:
    FakeOwner(UndoManager &undo, UndoJournal &journal) : undo(undo), journal(journal) {}
    void recordStanding() override
    {
        journal.log << QStringLiteral("record ") + label;
        // Held while the owner's own step is built and pushed. The owner is still listed then, and
        // without this the new command would ask it to record again.
        const UndoManager::OwnSteps own(&undo);
        undo.push(new DummyCommand(journal, label));
        if (leaves)
            undo.removePendingOwner(this);
    }
    // Logs the question with the entry's name, so the journal shows which entry the manager asked
    // about. The queries that move nothing may log here too, so tests empty the journal after
    // them.
    bool allowsHistoryMove(const UndoNode *entry, bool undoing) const override
    {
        journal.log << QStringLiteral("%1 %2?").arg(undoing ? "undo" : "redo", entry->name());
        return allowsMoves;
    }
    // With recordsOnMove set, this pushes a step in the middle of an undo, and that step becomes
    // the newest entry before the undo takes one back.
    void prepareHistoryMove(const UndoNode *, bool) override
    {
        journal.log << QStringLiteral("prepare");
        if (recordsOnMove)
            recordStanding();
    }
    bool refusesOtherSteps() const override { return refusesSteps; }

    UndoManager &undo;
    UndoJournal &journal;
    QString label = QStringLiteral("standing");
    // False stands for an owner that still has something standing after it recorded: it stays
    // listed and is asked again at the next step.
    bool leaves = true;
    bool allowsMoves = true;
    bool recordsOnMove = false;
    bool refusesSteps = false;
};

// A command whose constructor performs its edit, as every command's does.
class EditingCommand : public DummyCommand
{
public:
    EditingCommand(UndoJournal &journal, const char *label) : DummyCommand(journal, QString::fromLatin1(label))
    {
        // Runs after the base constructor, so a "record" line ahead of this one shows that the
        // owners were settled before the edit. The this-> picks the member, which the parameter of
        // the same name hides.
        journal.log << QStringLiteral("edit ") + this->label;
    }
};

// The history the commands reach is the program's, here this test's.
struct ProgramHistory
{
    // Installs the test's manager and keeps the previous pointer in one step. The destructor puts
    // it back before the fixture destroys its manager, so the program state is not left pointing
    // at a dead object.
    explicit ProgramHistory(UndoManager &undo) : was(std::exchange(appState().undoManager, &undo)) {}
    ~ProgramHistory() { appState().undoManager = was; }
    UndoManager *was;
};

TEST_F(UndoManagerTest, EveryCommandFindsWhatStandsRecordedBeforeItActs)
{
    const ProgramHistory program(undo);
    FakeOwner owner(undo, journal);
    undo.addPendingOwner(&owner);
    EXPECT_TRUE(undo.hasPendingOwner(&owner));
    // The argument is built before push() is entered, so the owner's step is recorded during
    // construction and lands below B.
    undo.push(new EditingCommand(journal, "B"));
    EXPECT_EQ(journal.take(), QStringList({"record standing", "edit B"}));
    EXPECT_EQ(entryNames(undo.undoList), QStringList({"B", "standing"}));
    EXPECT_FALSE(undo.hasPendingOwner(&owner));
    undo.push(new EditingCommand(journal, "C"));
    EXPECT_EQ(journal.take(), QStringList({"edit C"}));

    // The owner's own commands pass; an owner with something still
    // standing stays listed and is asked again: by a group's opening, and
    // by the group's command, whose group then holds the owner's step first.
    undo.addPendingOwner(&owner);
    {
        const UndoManager::OwnSteps own(&undo);
        // Built and deleted without a push. No "record" line appears, although the owner is
        // listed, because construction alone would ask it and OwnSteps holds that back.
        delete new EditingCommand(journal, "own");
    }
    EXPECT_EQ(journal.take(), QStringList({"edit own", "delete own"}));
    owner.leaves = false;
    // The owner is asked before the group opens, so this step becomes an entry of its own below
    // the group.
    undo.beginGroup();
    EXPECT_EQ(journal.take(), QStringList({"record standing"}));
    EXPECT_TRUE(undo.hasPendingOwner(&owner));
    // Still listed, the owner is asked once more, and its push now lands in the open group as the
    // child before D. The history therefore ends with three "standing" steps, two as entries and
    // one as a child.
    undo.push(new EditingCommand(journal, "D"));
    undo.endGroup();
    EXPECT_EQ(journal.take(), QStringList({"record standing", "edit D"}));
    EXPECT_EQ(entryNames(undo.undoList), QStringList({"D", "standing", "C", "B", "standing"}));
    EXPECT_EQ(entryNames(static_cast<UndoGroup *>(undo.undoList.head)->children), QStringList({"D", "standing"}));
    // The owner is a local that dies before the manager, and with leaves switched off it would
    // still be listed.
    undo.removePendingOwner(&owner);
}

TEST_F(UndoManagerTest, AnOwnerRefusesOrPreparesEveryUndoAndRedo)
{
    FakeOwner owner(undo, journal);
    undo.push(cmd("A"));
    undo.push(cmd("B"));
    undo.undo();
    journal.take();
    takeEvents();
    undo.addPendingOwner(&owner);
    owner.allowsMoves = false;
    owner.refusesSteps = true;
    EXPECT_TRUE(undo.undoRefused());
    EXPECT_TRUE(undo.redoRefused());
    EXPECT_TRUE(undo.stepsRefused());
    journal.take();
    takeEvents();
    // Both calls ask the owner about the entry at the head of their list, A for undo and B for
    // redo, and then stop: nothing moves and no event is sent.
    undo.undo();
    undo.redo();
    EXPECT_EQ(journal.take(), QStringList({"undo A?", "redo B?"}));
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_EQ(undo.undoName(), "A");
    EXPECT_EQ(undo.redoName(), "B");

    // Allowed: the owner prepares first; one that records its own step
    // then has that step taken back.
    owner.allowsMoves = true;
    owner.refusesSteps = false;
    EXPECT_FALSE(undo.undoRefused());
    EXPECT_FALSE(undo.stepsRefused());
    journal.take();
    undo.redo();
    EXPECT_EQ(journal.take(), QStringList({"redo B?", "prepare", "redo B"}));
    owner.recordsOnMove = true;
    // The question is about B, but while preparing the owner pushes "standing" above it. The undo
    // then takes back that step, so B remains the newest undo entry.
    undo.undo();
    EXPECT_EQ(journal.take(), QStringList({"undo B?", "prepare", "record standing", "undo standing"}));
    EXPECT_EQ(undo.undoName(), "B");
    EXPECT_FALSE(undo.hasPendingOwner(&owner));
    EXPECT_EQ(undo.redoName(), "standing");
}

// Two owners stand when a step comes: the one listed last settles first.
// It may stand on the earlier one's shapes (the gesture under a held button
// on a tool's preview copies): it lets go of them before the earlier one
// records them, so its step lies below that one's.
TEST_F(UndoManagerTest, OwnersSettleNewestFirst)
{
    const ProgramHistory program(undo);
    FakeOwner earlier(undo, journal);
    FakeOwner later(undo, journal);
    earlier.label = QStringLiteral("earlier");
    later.label = QStringLiteral("later");
    undo.addPendingOwner(&earlier);
    undo.addPendingOwner(&later);
    // Building this command settles both owners, so their steps are in the history before its own
    // edit is logged.
    undo.push(new EditingCommand(journal, "step"));
    EXPECT_EQ(journal.take(), QStringList({"record later", "record earlier", "edit step"}));
    EXPECT_EQ(entryNames(undo.undoList), QStringList({"step", "earlier", "later"}));
}

// Someone keeping shapes without owning them lets go after every step that
// reached the history (a group once it closes), every Undo and every Redo,
// and before the events that show the change.
class FakeHolder : public ShapeHolder
{
public:
    FakeHolder(UndoManager &undo, UndoJournal &journal) : undo(undo), journal(journal) {}
    void letGoOfShapesThatLeft() override
    {
        // Logs the newest undo name at the moment of the call, which shows that the history has
        // already changed when holders are told.
        journal.log << QStringLiteral("let go after ") + undo.undoName();
    }
    UndoManager &undo;
    UndoJournal &journal;
};

TEST_F(UndoManagerTest, HoldersLetGoAfterEveryStepUndoAndRedo)
{
    FakeHolder holder(undo, journal);
    undo.addShapeHolder(&holder);
    // Adding the same holder twice counts once: a push below logs a single line, and one removal
    // is enough.
    undo.addShapeHolder(&holder);
    undo.push(cmd("A"));
    EXPECT_EQ(journal.take(), QStringList({"let go after A"}));
    undo.beginGroup();
    undo.push(cmd("B"));
    undo.push(cmd("C"));
    EXPECT_TRUE(journal.take().isEmpty());
    undo.endGroup();
    EXPECT_EQ(journal.take(), QStringList({"let go after C"}));
    takeEvents();
    undo.undo();
    EXPECT_EQ(journal.take(), QStringList({"undo C", "undo B", "let go after A"}));
    EXPECT_EQ(takeEvents(), kUndoEvents);
    undo.redo();
    EXPECT_EQ(journal.take(), QStringList({"redo B", "redo C", "let go after C"}));
    // Folding into the newest entry also tells the holders. The name stays C although D is now the
    // newest child, since a group's name is settled by then.
    undo.appendToLast(cmd("D"));
    EXPECT_EQ(journal.take(), QStringList({"let go after C"}));
    undo.removeShapeHolder(&holder);
    undo.push(cmd("E"));
    EXPECT_TRUE(journal.take().isEmpty());
}

TEST_F(UndoManagerTest, ActionTextsFollowTheNewestEntries)
{
    // With no entry on a list the text is the bare word; otherwise the name of the entry at its
    // head follows.
    EXPECT_EQ(undoActionText(undo), "Undo");
    EXPECT_EQ(redoActionText(undo), "Redo");
    undo.push(cmd("Move"));
    undo.push(cmd("Add line"));
    undo.undo();
    EXPECT_EQ(undoActionText(undo), "Undo Move");
    EXPECT_EQ(redoActionText(undo), "Redo Add line");
}

TEST(UndoTimestamp, MonotonicAndInsideTheWindowRightAway)
{
    const qint32 a = undoTimestamp();
    const qint32 b = undoTimestamp();
    EXPECT_TRUE(withinMergeWindow(b, a));
    // Subtracting as unsigned and casting back gives the right gap even if the clock wraps between
    // the two calls, where a signed subtraction would overflow.
    EXPECT_GE(static_cast<qint32>(static_cast<quint32>(b) - static_cast<quint32>(a)), 0);
    // The later time is the first argument and the earlier one the second. A gap of 300 ms is
    // inside the window, 301 is outside.
    EXPECT_FALSE(withinMergeWindow(a + 301, a));
    EXPECT_TRUE(withinMergeWindow(a + 300, a));
}

} // namespace

#pragma once

// The cut-order graph: which job items and layer passes must be cut before
// which others. Job building records the constraints here and walks them
// when it orders a job.

#include <QSet>

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

struct CutOrderNode;

// The nodes one node waits for, or that wait for it. Most items have one or
// two: those are kept in place, and only a set that grows past them (a layer
// pass waiting for all its items) takes a hash.
class CutOrderNodeSet
{
public:
    bool contains(const CutOrderNode *node) const;
    qsizetype size() const { return m_big ? m_big->size() : m_count; }
    bool isEmpty() const { return size() == 0; }
    void insert(CutOrderNode *node);
    bool remove(const CutOrderNode *node);
    void clear();
    // Calls f(node) for each member; f may change other sets, not this one.
    template <typename F>
    void forEach(F f) const
    {
        if (m_big) {
            for (CutOrderNode *n : std::as_const(*m_big))
                f(n);
            return;
        }
        for (int i = 0; i < m_count; ++i)
            f(m_small[i]);
    }

private:
    static constexpr int kInPlace = 4;
    CutOrderNode *m_small[kInPlace] = {};
    int m_count = 0;
    std::unique_ptr<QSet<CutOrderNode *>> m_big;
};

// One item (kind 0) or layer pass (kind 1) of the graph. It waits for its
// prerequisites; its dependents wait for it.
struct CutOrderNode
{
    const void *key = nullptr; // the item or layer copy, not owned
    uint32_t kind = 0;
    CutOrderNodeSet prerequisites;
    CutOrderNodeSet dependents;
};

// Owns its nodes; borrows the keys. GUI thread only.
class CutOrderGraph
{
public:
    static constexpr uint32_t ItemNode = 0;
    static constexpr uint32_t LayerPassNode = 1;

    CutOrderGraph() = default;
    // Frees every node.
    ~CutOrderGraph();
    CutOrderGraph(const CutOrderGraph &) = delete;
    CutOrderGraph &operator=(const CutOrderGraph &) = delete;

    // The key's node, or null.
    CutOrderNode *find(const void *key) const;
    // A new node without edges; a key that has one keeps it (and its kind).
    CutOrderNode *addNode(const void *key, uint32_t kind);
    // Records that key waits for prerequisiteKey, making either node when
    // missing. Repeats change nothing; a key never waits for itself.
    void addEdge(const void *key, uint32_t kind, const void *prerequisiteKey,
                 uint32_t prerequisiteKind);
    // When both keys have nodes: into takes over from's edges in both
    // directions (an edge between the two is dropped) and from's node goes.
    void mergeNode(const void *from, const void *into);
    // Refills ends with every node that nothing waits for.
    void collectEnds();

    // Moves old's node to newKey (a raster output taking its item's place).
    // Nothing happens without a node under old or when newKey has one.
    void rekey(const void *oldKey, const void *newKey);
    // Frees every node and empties the containers.
    void clear();
    // The ready set becomes every node without prerequisites.
    void computeReady();
    // When both keys have nodes, target also waits for each of source's
    // prerequisites.
    void copyPrerequisites(const void *sourceKey, const void *targetKey);
    // Unlinks and frees the key's node; nothing for an unknown key.
    void removeNode(const void *key);
    // key is done: its node goes, and each dependent left with no
    // prerequisite joins the ready set and released.
    void complete(const void *key, QSet<const void *> &released);
    // The same, appending the released keys; spares a set per call where
    // completions come one after another.
    void complete(const void *key, std::vector<const void *> &released);

    // Keys whose prerequisites are all done; filled while the order is walked.
    QSet<const void *> ready;
    // Hashed: completing nodes one by one is the ordering's inner loop.
    std::unordered_map<const void *, CutOrderNode *> nodes; // owned, in m_store
    QSet<CutOrderNode *> ends;

    // Nodes alive in the whole program.
    static int liveNodeCount;

private:
    // Takes the node out of the containers and every neighbour's sets.
    void unlink(CutOrderNode *node);
    // unlink but for the node's entry in nodes.
    void unlinkEdges(CutOrderNode *node);
    void freeNode(CutOrderNode *node);

    // Nodes live side by side here; a freed one waits in m_spare for the
    // next node, so completing a job's items frees nothing one by one.
    std::deque<CutOrderNode> m_store;
    std::vector<CutOrderNode *> m_spare;
};

// The node store of the cut-order graph and its edge, merge and end
// operations.

#include "geometry/order/cutordergraph.h"

int CutOrderGraph::liveNodeCount = 0;

CutOrderGraph::~CutOrderGraph()
{
    for (const auto &[key, node] : nodes)
        freeNode(node);
}

void CutOrderGraph::freeNode(CutOrderNode *node)
{
    delete node;
    --liveNodeCount;
}

CutOrderNode *CutOrderGraph::find(const void *key) const
{
    const auto it = nodes.find(key);
    return it == nodes.end() ? nullptr : it->second;
}

CutOrderNode *CutOrderGraph::addNode(const void *key, uint32_t kind)
{
    // A second node under one key would be lost from the map with its edges.
    if (CutOrderNode *existing = find(key))
        return existing;
    auto *node = new CutOrderNode;
    node->key = key;
    node->kind = kind;
    nodes.emplace(key, node);
    ++liveNodeCount;
    return node;
}

void CutOrderGraph::addEdge(const void *key, uint32_t kind, const void *prerequisiteKey,
                            uint32_t prerequisiteKind)
{
    CutOrderNode *node = addNode(key, kind);
    CutOrderNode *before = addNode(prerequisiteKey, prerequisiteKind);
    // A node waiting for itself would never become ready.
    if (node == before)
        return;
    node->prerequisites.insert(before);
    before->dependents.insert(node);
}

void CutOrderGraph::mergeNode(const void *from, const void *into)
{
    CutOrderNode *gone = find(from);
    CutOrderNode *kept = find(into);
    if (!gone || !kept || gone == kept)
        return;
    for (CutOrderNode *n : std::as_const(gone->dependents)) {
        n->prerequisites.remove(gone);
        if (n == kept)
            continue; // the two are one item now
        kept->dependents.insert(n);
        n->prerequisites.insert(kept);
    }
    for (CutOrderNode *n : std::as_const(gone->prerequisites)) {
        n->dependents.remove(gone);
        if (n == kept)
            continue;
        kept->prerequisites.insert(n);
        n->dependents.insert(kept);
    }
    // Nothing may keep pointing at a freed node.
    ends.remove(gone);
    ready.remove(from);
    nodes.erase(from);
    freeNode(gone);
}

void CutOrderGraph::collectEnds()
{
    ends.clear();
    for (const auto &[key, node] : nodes) {
        if (node->dependents.isEmpty())
            ends.insert(node);
    }
}

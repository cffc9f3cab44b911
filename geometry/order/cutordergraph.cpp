// The node store of the cut-order graph: edges, merging, re-keying, and the
// ready set the ordering walks.

#include "geometry/order/cutordergraph.h"

int CutOrderGraph::liveNodeCount = 0;

CutOrderGraph::~CutOrderGraph()
{
    clear();
}

void CutOrderGraph::clear()
{
    for (const auto &[key, node] : nodes)
        freeNode(node);
    nodes.clear();
    ready.clear();
    ends.clear();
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

void CutOrderGraph::rekey(const void *oldKey, const void *newKey)
{
    const auto it = nodes.find(oldKey);
    if (it == nodes.end() || !it->second || oldKey == newKey)
        return;
    // Two nodes under one key would lose one of them with its edges.
    if (nodes.count(newKey))
        return;
    CutOrderNode *node = it->second;
    nodes.erase(it);
    node->key = newKey;
    nodes.emplace(newKey, node);
    if (ready.remove(oldKey))
        ready.insert(newKey);
}

void CutOrderGraph::computeReady()
{
    ready.clear();
    for (const auto &[key, node] : nodes) {
        if (node->prerequisites.isEmpty())
            ready.insert(key);
    }
}

void CutOrderGraph::copyPrerequisites(const void *sourceKey, const void *targetKey)
{
    CutOrderNode *source = find(sourceKey);
    CutOrderNode *target = find(targetKey);
    if (!source || !target || source == target)
        return;
    for (CutOrderNode *p : std::as_const(source->prerequisites)) {
        if (p == target)
            continue; // a node waiting for itself would never be ready
        target->prerequisites.insert(p);
        p->dependents.insert(target);
    }
}

void CutOrderGraph::unlink(CutOrderNode *node)
{
    for (CutOrderNode *p : std::as_const(node->prerequisites))
        p->dependents.remove(node);
    for (CutOrderNode *d : std::as_const(node->dependents))
        d->prerequisites.remove(node);
    ends.remove(node);
    ready.remove(node->key);
    nodes.erase(node->key);
}

void CutOrderGraph::removeNode(const void *key)
{
    CutOrderNode *node = find(key);
    if (!node)
        return;
    unlink(node);
    freeNode(node);
}

void CutOrderGraph::complete(const void *key, QSet<const void *> &released)
{
    std::vector<const void *> list;
    complete(key, list);
    for (const void *k : list)
        released.insert(k);
}

void CutOrderGraph::complete(const void *key, std::vector<const void *> &released)
{
    CutOrderNode *node = find(key);
    if (!node)
        return;
    const QSet<CutOrderNode *> waiting = node->dependents;
    unlink(node);
    for (CutOrderNode *d : waiting) {
        if (d->prerequisites.isEmpty()) {
            ready.insert(d->key);
            released.push_back(d->key);
        }
    }
    freeNode(node);
}
